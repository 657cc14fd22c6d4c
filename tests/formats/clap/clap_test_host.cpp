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
    inEvents.ctx = this;
    inEvents.size = [](const clap_input_events* list) {
        return static_cast<uint32_t>(static_cast<ClapTestHost*>(list->ctx)->events.size());
    };
    inEvents.get = [](const clap_input_events* list, uint32_t index) {
        return reinterpret_cast<const clap_event_header*>(static_cast<ClapTestHost*>(list->ctx)->events[index].data());
    };
    outList.ctx = this;
    outList.try_push = [](const clap_output_events* list, const clap_event_header* event) {
        auto& self = *static_cast<ClapTestHost*>(list->ctx);
        OutEvent out{event->type, 0, 0};
        if (event->type == kClapEventParamValue) {
            const auto* value = reinterpret_cast<const clap_event_param_value*>(event);
            out.param = value->param_id;
            out.value = value->value;
        } else {
            out.param = reinterpret_cast<const clap_event_param_gesture*>(event)->param_id;
        }
        self.outEvents.push_back(out);
        return true;
    };
}

ClapTestHost::~ClapTestHost() {
    plugin->destroy(plugin);
    spyingHost = nullptr;
}

void ClapTestHost::addEvent(const void* event, uint32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(event);
    events.emplace_back(bytes, bytes + size);
}

void ClapTestHost::noteOn(uint32_t time, int16_t key, double velocity, int16_t channel) {
    clap_event_note note{{sizeof note, time, kClapCoreEventSpace, kClapEventNoteOn, 0}, -1, 0, channel, key, velocity};
    addEvent(&note, sizeof note);
}

void ClapTestHost::noteOff(uint32_t time, int16_t key, double velocity, int16_t channel) {
    clap_event_note note{{sizeof note, time, kClapCoreEventSpace, kClapEventNoteOff, 0}, -1, 0, channel, key, velocity};
    addEvent(&note, sizeof note);
}

void ClapTestHost::choke(uint32_t time, int16_t key) {
    clap_event_note note{{sizeof note, time, kClapCoreEventSpace, kClapEventNoteChoke, 0}, -1, 0, 0, key, 0};
    addEvent(&note, sizeof note);
}

void ClapTestHost::midi(uint32_t time, uint8_t status, uint8_t first, uint8_t second) {
    clap_event_midi event{{sizeof event, time, kClapCoreEventSpace, kClapEventMidi, 0}, 0, {status, first, second}};
    addEvent(&event, sizeof event);
}

void ClapTestHost::paramValue(uint32_t time, clap_id id, double value) {
    clap_event_param_value event{
        {sizeof event, time, kClapCoreEventSpace, kClapEventParamValue, 0}, id, nullptr, -1, -1, -1, -1, value};
    addEvent(&event, sizeof event);
}

void ClapTestHost::processInto(uint32_t frames, float* left, float* right) {
    float* channels[2] = {left, right};
    clap_audio_buffer output{channels, nullptr, 2, 0, 0};
    clap_process block{};
    block.steady_time = -1;
    block.frames_count = frames;
    block.audio_outputs = &output;
    block.audio_outputs_count = 1;
    block.in_events = &inEvents;
    block.out_events = &outList;
    plugin->process(plugin, &block);
    events.clear();
}

void ClapTestHost::process(uint32_t frames, std::vector<float>& left, std::vector<float>& right) {
    // Samples the plug-in fails to write show up.
    std::vector<float> blockLeft(frames, 7.0f), blockRight(frames, 7.0f);
    processInto(frames, blockLeft.data(), blockRight.data());
    left.insert(left.end(), blockLeft.begin(), blockLeft.end());
    right.insert(right.end(), blockRight.begin(), blockRight.end());
}

void ClapTestHost::flush() {
    extension<clap_plugin_params>(kClapParamsId)->flush(plugin, &inEvents, &outList);
    events.clear();
}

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
