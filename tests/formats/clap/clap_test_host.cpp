#include "clap_test_host.h"

#include <algorithm>
#include <memory>

#include "editor/window_editor.h"
#include "formats/clap/clap_entry.h"

namespace {

ClapTestHost* spyingHost = nullptr;

std::unique_ptr<WindowEditor> spyEditor(EditorController& controller) {
    if (spyingHost) spyingHost->editorController = &controller;
    return nullptr;
}

ClapTestHost& hostOf(const clap_host* host) { return *static_cast<ClapTestHost*>(host->host_data); }

const clap_host_params hostParams{[](const clap_host* host, uint32_t flags) { hostOf(host).rescans.push_back(flags); },
                                  [](const clap_host*, clap_id, uint32_t) {},
                                  [](const clap_host* host) { ++hostOf(host).flushRequests; }};
const clap_host_thread_check threadCheck{[](const clap_host* host) { return hostOf(host).onMainThread; },
                                         [](const clap_host* host) { return !hostOf(host).onMainThread; }};
const clap_host_log hostLog{[](const clap_host* host, int32_t severity, const char*) {
    if (severity == kClapLogHostMisbehaving) ++hostOf(host).misbehaviourLogs;
    if (severity == kClapLogError) ++hostOf(host).errorLogs;
}};

}  // namespace

ClapTestHost::ClapTestHost(bool editorSpy) {
    spyingHost = this;
    clapEntryInit(nullptr, editorSpy ? spyEditor : nullptr);
    host.clap_version = kClapVersion;
    host.host_data = this;
    host.name = host.vendor = host.url = host.version = "test";
    host.get_extension = [](const clap_host*, const char* id) -> const void* {
        if (std::strcmp(id, kClapParamsId) == 0) return &hostParams;
        if (std::strcmp(id, kClapThreadCheckId) == 0) return &threadCheck;
        if (std::strcmp(id, kClapLogId) == 0) return &hostLog;
        return nullptr;
    };
    host.request_restart = host.request_process = [](const clap_host*) {};
    host.request_callback = [](const clap_host* host) { ++hostOf(host).callbackRequests; };
    const auto* factory = static_cast<const clap_plugin_factory*>(clapEntryFactory(kClapPluginFactoryId));
    plugin = factory->create_plugin(factory, &host, factory->get_plugin_descriptor(factory, 0)->id);
    plugin->init(plugin);
    if (editorSpy) {
        const auto* gui = extension<clap_plugin_gui>(kClapGuiId);
        gui->create(plugin, kClapWindowApiX11, false);
    }
}

ClapTestHost::~ClapTestHost() {
    plugin->destroy(plugin);
    spyingHost = nullptr;
}

void ClapTestHost::noteOn(uint32_t time, int16_t key, double velocity, int16_t channel) {
    clap_event_note note{{sizeof note, time, kClapCoreEventSpace, kClapEventNoteOn, 0}, -1, 0, channel, key, velocity};
    events.add(&note, sizeof note);
}

void ClapTestHost::noteOff(uint32_t time, int16_t key, double velocity, int16_t channel) {
    clap_event_note note{{sizeof note, time, kClapCoreEventSpace, kClapEventNoteOff, 0}, -1, 0, channel, key, velocity};
    events.add(&note, sizeof note);
}

void ClapTestHost::choke(uint32_t time, int16_t key) {
    clap_event_note note{{sizeof note, time, kClapCoreEventSpace, kClapEventNoteChoke, 0}, -1, 0, 0, key, 0};
    events.add(&note, sizeof note);
}

void ClapTestHost::midi(uint32_t time, uint8_t status, uint8_t first, uint8_t second) {
    events.addMidi(time, status, first, second);
}

void ClapTestHost::paramValue(uint32_t time, clap_id id, double value) { events.addParameter(time, id, value); }

void ClapTestHost::processInto(uint32_t frames, float* left, float* right) {
    events.process(plugin, frames, left, right, -1);
}

void ClapTestHost::process(uint32_t frames, std::vector<float>& left, std::vector<float>& right) {
    // Samples the plug-in fails to write show up.
    std::vector<float> blockLeft(frames, 7.0f), blockRight(frames, 7.0f);
    processInto(frames, blockLeft.data(), blockRight.data());
    left.insert(left.end(), blockLeft.begin(), blockLeft.end());
    right.insert(right.end(), blockRight.begin(), blockRight.end());
}

void ClapTestHost::flush() { events.flush(plugin, extension<clap_plugin_params>(kClapParamsId)); }

std::vector<uint8_t> ClapTestHost::saveState() const {
    std::vector<uint8_t> bytes;
    clap_ostream stream{&bytes, [](const clap_ostream* stream, const void* buffer, uint64_t size) -> int64_t {
                            auto* out = static_cast<std::vector<uint8_t>*>(stream->ctx);
                            const auto* data = static_cast<const uint8_t*>(buffer);
                            // A stream that takes little at a time, as some hosts' do.
                            const uint64_t taken = size < 1000 ? size : 1000;
                            out->insert(out->end(), data, data + taken);
                            return static_cast<int64_t>(taken);
                        }};
    if (!extension<clap_plugin_state>(kClapStateId)->save(plugin, &stream)) bytes.clear();
    return bytes;
}

bool ClapTestHost::loadState(const std::vector<uint8_t>& bytes) const {
    struct Reader {
        const std::vector<uint8_t>& bytes;
        size_t position;
    } reader{bytes, 0};
    clap_istream stream{&reader, [](const clap_istream* stream, void* buffer, uint64_t size) -> int64_t {
                            auto& in = *static_cast<Reader*>(stream->ctx);
                            uint64_t left = in.bytes.size() - in.position;
                            const uint64_t taken = std::min<uint64_t>({size, left, 777});
                            if (taken > 0) std::memcpy(buffer, in.bytes.data() + in.position, taken);
                            in.position += taken;
                            return static_cast<int64_t>(taken);
                        }};
    return extension<clap_plugin_state>(kClapStateId)->load(plugin, &stream);
}
