// Feeds arbitrary states, handed out in fuzz-chosen reads, to the CLAP front's state extension, with the
// plug-in made through the module's entry and factory and activated as a host holds it. A stream that
// fails or overstates a read is never taken. A refused state changes nothing the plug-in saves and is
// told in the host's log: as an error when the stream read cleanly, as the host's misbehaviour only when
// it did not. An accepted one is not logged, has the host rescan its parameters, saves back to what
// restores to itself, and the next block renders finite samples.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/clap/abi.h"
#include "formats/clap/clap_entry.h"
#include "stream_reads.h"

namespace {

class ClapFuzzHost {
public:
    ClapFuzzHost() {
        clapEntryInit(nullptr, nullptr);
        host.clap_version = kClapVersion;
        host.host_data = this;
        host.name = host.vendor = host.url = host.version = "fuzz";
        host.get_extension = extension;
        host.request_restart = host.request_process = host.request_callback = [](const clap_host*) {};
        const auto* factory = static_cast<const clap_plugin_factory*>(clapEntryFactory(kClapPluginFactoryId));
        plugin = factory->create_plugin(factory, &host, factory->get_plugin_descriptor(factory, 0)->id);
        if (plugin == nullptr || !plugin->init(plugin) || !plugin->activate(plugin, 48000, 1, kFrames) ||
            !plugin->start_processing(plugin))
            std::abort();
        state = static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, kClapStateId));
        if (state == nullptr) std::abort();
    }
    ~ClapFuzzHost() {
        plugin->stop_processing(plugin);
        plugin->deactivate(plugin);
        plugin->destroy(plugin);
        clapEntryDeinit();
    }
    ClapFuzzHost(const ClapFuzzHost&) = delete;
    ClapFuzzHost& operator=(const ClapFuzzHost&) = delete;

    // The state the plug-in saves now.
    std::vector<uint8_t> saved() const {
        std::vector<uint8_t> bytes;
        const clap_ostream stream{&bytes, [](const clap_ostream* out, const void* buffer, uint64_t size) -> int64_t {
                                      const auto* from = static_cast<const uint8_t*>(buffer);
                                      static_cast<std::vector<uint8_t>*>(out->ctx)->insert(
                                          static_cast<std::vector<uint8_t>*>(out->ctx)->end(), from, from + size);
                                      return static_cast<int64_t>(size);
                                  }};
        if (!state->save(plugin, &stream)) std::abort();
        return bytes;
    }

    // Loads what reads hands out: 0 ends the stream, a failure is -1, an overstated read claims a byte
    // more than the plug-in asked for.
    bool load(StreamReads& reads) const {
        const clap_istream stream{&reads, [](const clap_istream* in, void* buffer, uint64_t size) -> int64_t {
                                      const StreamReads::Read done =
                                          static_cast<StreamReads*>(in->ctx)->read(buffer, static_cast<size_t>(size));
                                      if (done.kind == StreamReads::Kind::failure) return -1;
                                      if (done.kind == StreamReads::Kind::overstated)
                                          return static_cast<int64_t>(size) + 1;
                                      return static_cast<int64_t>(done.size);
                                  }};
        return state->load(plugin, &stream);
    }
    bool restore(const std::vector<uint8_t>& bytes) const {
        std::vector<uint8_t> input = {0};
        input.insert(input.end(), bytes.begin(), bytes.end());
        StreamReads whole(input.data(), input.size());
        return load(whole);
    }

    // A note through one block; false when a sample is not finite.
    bool render() {
        const clap_event_note notes[] = {
            {{sizeof(clap_event_note), 0, kClapCoreEventSpace, kClapEventNoteOn, 0}, -1, 0, 0, 60, 0.8},
            {{sizeof(clap_event_note), kFrames / 2, kClapCoreEventSpace, kClapEventNoteOff, 0}, -1, 0, 0, 60, 0}};
        const clap_input_events in{const_cast<clap_event_note*>(notes),
                                   [](const clap_input_events*) -> uint32_t { return 2; },
                                   [](const clap_input_events* list, uint32_t index) {
                                       return &static_cast<const clap_event_note*>(list->ctx)[index].header;
                                   }};
        const clap_output_events out{nullptr, [](const clap_output_events*, const clap_event_header*) { return true; }};
        float* channels[2] = {left, right};
        clap_audio_buffer output{channels, nullptr, 2, 0, 0};
        clap_process block{};
        block.steady_time = -1;
        block.frames_count = kFrames;
        block.audio_outputs = &output;
        block.audio_outputs_count = 1;
        block.in_events = &in;
        block.out_events = &out;
        if (plugin->process(plugin, &block) == kClapProcessError) return false;
        for (uint32_t i = 0; i < kFrames; ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) return false;
        return true;
    }

    // Counted, never printed: the fuzzer's output stays its own.
    int errorLogs = 0;
    int misbehaviourLogs = 0;
    int rescans = 0;

private:
    static constexpr uint32_t kFrames = 64;

    static ClapFuzzHost& of(const clap_host* host) { return *static_cast<ClapFuzzHost*>(host->host_data); }
    static const void* extension(const clap_host*, const char* id) {
        static const clap_host_log log{[](const clap_host* host, int32_t severity, const char*) {
            ++(severity == kClapLogError ? of(host).errorLogs : of(host).misbehaviourLogs);
        }};
        static const clap_host_params params{[](const clap_host* host, uint32_t) { ++of(host).rescans; },
                                             [](const clap_host*, clap_id, uint32_t) {}, [](const clap_host*) {}};
        if (std::strcmp(id, kClapLogId) == 0) return &log;
        if (std::strcmp(id, kClapParamsId) == 0) return &params;
        return nullptr;
    }

    clap_host host{};
    const clap_plugin* plugin = nullptr;
    const clap_plugin_state* state = nullptr;
    float left[kFrames] = {};
    float right[kFrames] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ClapFuzzHost host;
    StreamReads reads(data, size);
    const std::vector<uint8_t> before = host.saved();
    const int errorLogs = host.errorLogs, misbehaviourLogs = host.misbehaviourLogs, rescans = host.rescans;
    const bool taken = host.load(reads);
    if ((taken && reads.faulted()) || (host.misbehaviourLogs != misbehaviourLogs && !reads.faulted())) std::abort();
    if (!taken) {
        if (host.saved() != before || host.rescans != rescans || (!reads.faulted() && host.errorLogs != errorLogs + 1))
            std::abort();
        return 0;
    }
    if (host.errorLogs != errorLogs || host.rescans == rescans || !host.render()) std::abort();
    const std::vector<uint8_t> accepted = host.saved();
    if (!host.restore(accepted) || host.saved() != accepted) std::abort();
    return 0;
}
