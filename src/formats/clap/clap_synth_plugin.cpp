#include "formats/clap/clap_synth_plugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/clap/preset_discovery.h"
#include "patch/parameter_table.h"
#include "util/text_format.h"

namespace {

constexpr int32_t kOutputChannels = 2;
// Room for every name and display text the parameter table makes.
constexpr int kScratchTextSize = 128;
// Far beyond any session state; a longer stream is not ours.
constexpr size_t kMaxStateBytes = 16u << 20;
constexpr uint32_t kEditorIdleMilliseconds = 30;

enum MidiStatus : uint32_t { kNoteOff = 0x80, kNoteOn = 0x90, kControlChange = 0xB0 };
constexpr uint32_t kAllNotesOff = 123;
constexpr int kKeyCount = 128;

#if defined(_WIN32)
constexpr const char* kEditorApi = kClapWindowApiWin32;
#else
constexpr const char* kEditorApi = kClapWindowApiX11;
#endif

template <class Extension>
const Extension* hostExtension(const clap_host* host, const char* id) {
    return host->get_extension ? static_cast<const Extension*>(host->get_extension(host, id)) : nullptr;
}

// A host value as one of count steps; the caller has checked it is finite.
int32_t stepOf(double value, int32_t count) {
    return static_cast<int32_t>(std::lround(std::clamp(value, 0.0, static_cast<double>(count - 1))));
}

int32_t stepCount(clap_id id) {
    return id == ClapSynthPlugin::kProgramParam ? kProgramCount : parameterSteps(static_cast<int>(id));
}

uint32_t midiVelocity(double velocity, uint32_t lowest) {
    if (!std::isfinite(velocity)) return lowest;
    return std::max(lowest, static_cast<uint32_t>(std::lround(std::clamp(velocity, 0.0, 1.0) * 127)));
}

uint32_t midiMessage(uint32_t status, uint32_t first, uint32_t second) { return status | first << 8 | second << 16; }

}  // namespace

ClapSynthPlugin::ClapSynthPlugin(const clap_host* host, const clap_plugin_descriptor* descriptor,
                                 const char* bankFolder, EditorFactory makeEditor)
    : host(host), makeEditor(makeEditor), instance(bankFolder, PluginInstance::ProgramFollows::kPlayingProgram) {
    plugin.desc = descriptor;
    plugin.plugin_data = this;
    bindCalls(plugin);
    std::fill(std::begin(shownValues), std::end(shownValues), -1.0f);
}

void ClapSynthPlugin::expectMainThread(const char* call) const {
    if (hostThreadCheck == nullptr || hostThreadCheck->is_main_thread(host)) return;
    char text[kScratchTextSize];
    std::snprintf(text, sizeof text, "brelvox: %s called off the main thread", call);
    if (hostLog) hostLog->log(host, kClapLogHostMisbehaving, text);
}

void ClapSynthPlugin::expectAudioThread(const char* call) const {
    if (hostThreadCheck == nullptr || hostThreadCheck->is_audio_thread(host)) return;
    char text[kScratchTextSize];
    std::snprintf(text, sizeof text, "brelvox: %s called off the audio thread", call);
    if (hostLog) hostLog->log(host, kClapLogHostMisbehaving, text);
}

// The plug-in calls.

bool ClapSynthPlugin::init() {
    hostParams = hostExtension<clap_host_params>(host, kClapParamsId);
    hostState = hostExtension<clap_host_state>(host, kClapStateId);
    hostThreadCheck = hostExtension<clap_host_thread_check>(host, kClapThreadCheckId);
    hostLog = hostExtension<clap_host_log>(host, kClapLogId);
    hostTimers = hostExtension<clap_host_timer_support>(host, kClapTimerSupportId);
    hostPresetLoad = hostExtension<clap_host_preset_load>(host, kClapPresetLoadId);
    if (hostPresetLoad == nullptr) hostPresetLoad = hostExtension<clap_host_preset_load>(host, kClapPresetLoadDraftId);
    expectMainThread("init");
    return true;
}

bool ClapSynthPlugin::activate(double sampleRate) {
    expectMainThread("activate");
    if (!(sampleRate > 0) || !std::isfinite(sampleRate)) return false;
    instance.setSampleRate(static_cast<float>(sampleRate));
    // Nothing of an earlier activation sounds on; programs and settings stay.
    instance.forgetNotes();
    active = true;
    return true;
}

bool ClapSynthPlugin::startProcessing() {
    expectAudioThread("start_processing");
    processing.store(true, std::memory_order_relaxed);
    return true;
}

void ClapSynthPlugin::stopProcessing() {
    expectAudioThread("stop_processing");
    processing.store(false, std::memory_order_relaxed);
}

void ClapSynthPlugin::reset() {
    expectAudioThread("reset");
    instance.forgetNotes();
}

void ClapSynthPlugin::onMainThread() {
    expectMainThread("on_main_thread");
    if (programMoved.exchange(false)) rescanHost(kClapParamRescanValues);
}

// Processing.

clap_process_status ClapSynthPlugin::process(const clap_process& block) {
    instance.beginBlock();
    passEditorEvents(block.out_events);
    const uint32_t frames = block.frames_count;
    blockLeft = blockRight = nullptr;
    if (block.audio_outputs_count > 0 && block.audio_outputs != nullptr) {
        clap_audio_buffer& output = block.audio_outputs[0];
        if (output.channel_count >= kOutputChannels && output.data32 != nullptr) {
            blockLeft = output.data32[0];
            blockRight = output.data32[1];
            // The output is never declared constant, so hosts read every sample.
            output.constant_mask = 0;
        }
    }
    if (blockLeft != nullptr && blockRight != nullptr && frames > 0) {
        std::memset(blockLeft, 0, sizeof(float) * frames);
        std::memset(blockRight, 0, sizeof(float) * frames);
    } else {
        blockLeft = blockRight = nullptr;
    }
    blockPosition = 0;
    const clap_input_events* in = block.in_events;
    const uint32_t count = in != nullptr ? in->size(in) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header* event = in->get(in, i);
        if (event == nullptr || event->space_id != kClapCoreEventSpace) continue;
        const uint32_t time = std::clamp(event->time, blockPosition, frames);
        if (event->type == kClapEventParamValue) {
            // A parameter changes the sound from its own frame on: what comes before plays first.
            renderUntil(time);
            applyParameterEvent(*reinterpret_cast<const clap_event_param_value*>(event));
        } else {
            queueNoteEvent(*event, static_cast<int32_t>(time - blockPosition));
        }
    }
    renderUntil(frames);
    if (instance.program() != audioProgram) {
        audioProgram = instance.program();
        programMoved.store(true);
        host->request_callback(host);
    }
    return kClapProcessContinue;
}

void ClapSynthPlugin::renderUntil(uint32_t end) {
    while (blockPosition < end) {
        if (blockLeft != nullptr) {
            instance.render(blockLeft + blockPosition, blockRight + blockPosition,
                            static_cast<int32_t>(end - blockPosition));
            blockPosition = end;
            return;
        }
        // Without an output the notes still play, into scratch.
        const int32_t frames = std::min(kScratchFrames, static_cast<int32_t>(end - blockPosition));
        std::fill_n(scratchLeft, frames, 0.0f);
        std::fill_n(scratchRight, frames, 0.0f);
        instance.render(scratchLeft, scratchRight, frames);
        blockPosition += static_cast<uint32_t>(frames);
    }
}

void ClapSynthPlugin::applyParameterEvent(const clap_event_param_value& event) {
    if (event.header.size < sizeof(clap_event_param_value) || event.param_id > kProgramParam ||
        !std::isfinite(event.value))
        return;
    const int32_t step = stepOf(event.value, stepCount(event.param_id));
    if (event.param_id == kProgramParam) instance.selectProgram(step);
    else instance.setParameterStep(static_cast<int>(event.param_id), step);
}

void ClapSynthPlugin::queueNoteEvent(const clap_event_header& event, int32_t frame) {
    switch (event.type) {
    case kClapEventNoteOn:
    case kClapEventNoteOff:
    case kClapEventNoteChoke: {
        if (event.size < sizeof(clap_event_note)) return;
        const auto& note = reinterpret_cast<const clap_event_note&>(event);
        if (note.port_index > 0 || note.key >= kKeyCount) return;
        const uint32_t channel = note.channel < 0 ? 0 : static_cast<uint32_t>(note.channel) & 15;
        if (event.type == kClapEventNoteOn) {
            if (note.key < 0) return;
            instance.queueMidi(midiMessage(kNoteOn | channel, note.key, midiVelocity(note.velocity, 1)), frame);
        } else if (note.key >= 0) {
            // The engine has no hard stop of one key: a choked key is released like a note off.
            instance.queueMidi(midiMessage(kNoteOff | channel, note.key, midiVelocity(note.velocity, 0)), frame);
        } else if (event.type == kClapEventNoteChoke) {
            instance.queueMidi(midiMessage(kControlChange | channel, kAllNotesOff, 0), frame);
        } else {
            for (uint32_t key = 0; key < kKeyCount; ++key)
                instance.queueMidi(midiMessage(kNoteOff | channel, key, 0), frame);
        }
        break;
    }
    case kClapEventMidi: {
        if (event.size < sizeof(clap_event_midi)) return;
        const auto& midi = reinterpret_cast<const clap_event_midi&>(event);
        if (midi.port_index != 0) return;
        instance.queueMidi(midiMessage(midi.data[0], midi.data[1], midi.data[2]), frame);
        break;
    }
    default: break;
    }
}

void ClapSynthPlugin::passEditorEvents(const clap_output_events* out) {
    EditorEventRing::Event waiting;
    while (editorEvents.pop(waiting)) {
        if (out == nullptr) continue;
        if (waiting.type == kClapEventParamValue) {
            clap_event_param_value event{};
            event.header = {sizeof event, 0, kClapCoreEventSpace, kClapEventParamValue, 0};
            event.param_id = waiting.param;
            event.note_id = -1;
            event.port_index = event.channel = event.key = -1;
            event.value = waiting.value;
            out->try_push(out, &event.header);
        } else {
            clap_event_param_gesture event{};
            event.header = {sizeof event, 0, kClapCoreEventSpace, waiting.type, 0};
            event.param_id = waiting.param;
            out->try_push(out, &event.header);
        }
    }
}

// Parameters.

bool ClapSynthPlugin::parameterInfo(uint32_t index, clap_param_info& info) const {
    if (index >= kHostParamCount) return false;
    info = {};
    info.id = index;
    info.flags = kClapParamIsStepped | kClapParamIsAutomatable;
    info.min_value = 0;
    info.max_value = stepCount(index) - 1;
    if (index == kProgramParam) {
        copyText(info.name, "Program");
        return true;
    }
    char text[kScratchTextSize] = {};
    PluginInstance::parameterName(static_cast<int>(index), text);
    copyTextN(info.name, text, kClapNameSize - 1);
    text[0] = 0;
    parameterGroup(text, static_cast<int>(index));
    copyTextN(info.module, text, kClapPathSize - 1);
    info.default_value = parameterDefault(static_cast<int>(index));
    return true;
}

bool ClapSynthPlugin::parameterValue(clap_id id, double& value) const {
    if (id > kProgramParam) return false;
    value = id == kProgramParam ? instance.program() : instance.parameterStep(static_cast<int>(id));
    return true;
}

bool ClapSynthPlugin::valueToText(clap_id id, double value, char* text, uint32_t capacity) {
    if (id > kProgramParam || text == nullptr || capacity == 0 || !std::isfinite(value)) return false;
    const int32_t step = stepOf(value, stepCount(id));
    char display[kScratchTextSize] = {};
    if (id == kProgramParam) instance.programName(step, display);
    else parameterValueText(display, static_cast<int>(id), step);
    copyTextN(text, display, capacity - 1);
    return true;
}

bool ClapSynthPlugin::textToValue(clap_id id, const char* text, double& value) {
    if (id > kProgramParam || text == nullptr) return false;
    if (id < kProgramParam) {
        int step = 0;
        if (!PluginInstance::parseParameter(static_cast<int>(id), text, step)) return false;
        value = step;
        return true;
    }
    char name[kScratchTextSize];
    for (int32_t program = 0; program < kProgramCount; ++program) {
        instance.programName(program, name);
        if (std::strcmp(name, text) == 0) {
            value = program;
            return true;
        }
    }
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || number < 0 || number >= kProgramCount) return false;
    value = static_cast<double>(number);
    return true;
}

void ClapSynthPlugin::flush(const clap_input_events* in, const clap_output_events* out) {
    // While active, flush runs on the audio thread in place of a block.
    if (active) instance.beginBlock();
    passEditorEvents(out);
    const uint32_t count = in != nullptr ? in->size(in) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header* event = in->get(in, i);
        if (event != nullptr && event->space_id == kClapCoreEventSpace && event->type == kClapEventParamValue)
            applyParameterEvent(*reinterpret_cast<const clap_event_param_value*>(event));
    }
}

// State.

bool ClapSynthPlugin::saveState(const clap_ostream& stream) {
    expectMainThread("state.save");
    const std::vector<uint8_t> state = instance.saveState();
    size_t done = 0;
    while (done < state.size()) {
        const int64_t written = stream.write(&stream, state.data() + done, state.size() - done);
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

bool ClapSynthPlugin::loadState(const clap_istream& stream) {
    expectMainThread("state.load");
    std::vector<uint8_t> state;
    uint8_t buffer[4096];
    for (;;) {
        const int64_t got = stream.read(&stream, buffer, sizeof buffer);
        if (got < 0) return false;
        if (got == 0) break;
        // A count beyond the buffer would have the state take bytes the host never wrote.
        if (got > static_cast<int64_t>(sizeof buffer)) {
            if (hostLog) hostLog->log(host, kClapLogHostMisbehaving, "brelvox: state.load read more than it asked");
            return false;
        }
        if (state.size() + static_cast<size_t>(got) > kMaxStateBytes) {
            instance.countRefusedState();
            return false;
        }
        state.insert(state.end(), buffer, buffer + got);
    }
    if (!instance.restoreState(state.data(), state.size())) {
        if (hostLog)
            hostLog->log(host, kClapLogError,
                         "brelvox: state refused: the saved session is damaged or of a newer version; the programs "
                         "stay as they were");
        return false;
    }
    rescanHost(kClapParamRescanValues | kClapParamRescanText);
    return true;
}

bool ClapSynthPlugin::loadPreset(uint32_t locationKind, const char* loadKey) {
    expectMainThread("preset_load.from_location");
    int program = 0;
    if (locationKind != kClapPresetLocationPlugin || !presetProgram(loadKey, program)) {
        if (hostPresetLoad) hostPresetLoad->on_error(host, locationKind, nullptr, loadKey, 0, "no such preset");
        return false;
    }
    instance.selectProgram(program);
    rescanHost(kClapParamRescanValues);
    if (hostPresetLoad) hostPresetLoad->loaded(host, locationKind, nullptr, loadKey);
    return true;
}

// What the editor tells the host.

void ClapSynthPlugin::sendToHost(uint16_t type, clap_id param, double value) {
    editorEvents.push({type, param, value});
    if (hostParams) hostParams->request_flush(host);
}

void ClapSynthPlugin::rescanHost(uint32_t flags) const {
    if (hostParams) hostParams->rescan(host, flags);
}

void ClapSynthPlugin::beginEdit(int32_t index) {
    sendToHost(kClapEventParamGestureBegin, static_cast<clap_id>(index), 0);
}

void ClapSynthPlugin::endEdit(int32_t index) { sendToHost(kClapEventParamGestureEnd, static_cast<clap_id>(index), 0); }

void ClapSynthPlugin::parameterEdited(int32_t index, float) {
    sendToHost(kClapEventParamValue, static_cast<clap_id>(index), instance.parameterStep(index));
}

void ClapSynthPlugin::programSelected() {
    sendToHost(kClapEventParamValue, kProgramParam, instance.program());
    rescanHost(kClapParamRescanValues);
}

void ClapSynthPlugin::programsChanged() {
    rescanHost(kClapParamRescanValues | kClapParamRescanText);
    if (hostState) hostState->mark_dirty(host);
}

// The editor window.

bool ClapSynthPlugin::editorApiSupported(const char* api, bool floating) const {
    return makeEditor != nullptr && !floating && api != nullptr && std::strcmp(api, kEditorApi) == 0;
}

bool ClapSynthPlugin::createEditor(const char* api, bool floating) {
    expectMainThread("gui.create");
    if (!editorApiSupported(api, floating) || editor) return false;
    editor = makeEditor(controller);
    if (!editor) return false;
    std::fill(std::begin(shownValues), std::end(shownValues), -1.0f);
    if (hostTimers && !hostTimers->register_timer(host, kEditorIdleMilliseconds, &editorTimer))
        editorTimer = kClapInvalidId;
    return true;
}

void ClapSynthPlugin::destroyEditor() {
    expectMainThread("gui.destroy");
    if (!editor) return;
    if (editorTimer != kClapInvalidId) hostTimers->unregister_timer(host, editorTimer);
    editorTimer = kClapInvalidId;
    if (editorOpen) editor->close();
    editorOpen = false;
    editor.reset();
}

bool ClapSynthPlugin::editorSize(uint32_t& width, uint32_t& height) const {
    if (!editor) return false;
    width = static_cast<uint32_t>(editor->width());
    height = static_cast<uint32_t>(editor->height());
    return true;
}

bool ClapSynthPlugin::setEditorScale(double scale) {
    expectMainThread("gui.set_scale");
    if (!editor || !(scale > 0)) return false;
    editor->setScale(scale);
    return true;
}

bool ClapSynthPlugin::setEditorParent(const clap_window& window) {
    expectMainThread("gui.set_parent");
    if (!editor || editorOpen || window.api == nullptr || std::strcmp(window.api, kEditorApi) != 0) return false;
#if defined(_WIN32)
    void* parent = window.win32;
#else
    void* parent = reinterpret_cast<void*>(window.x11);
#endif
    editorOpen = editor->open(parent);
    return editorOpen;
}

void ClapSynthPlugin::onTimer(clap_id timer) {
    if (timer != editorTimer || !editorOpen) return;
    // Shows what the host, a restored state or a program change set since the last tick.
    for (int32_t index = 0; index < kParamCount; ++index) {
        const float value = instance.parameterValue(index);
        if (value == shownValues[index]) continue;
        shownValues[index] = value;
        editor->setParameter(index, value);
    }
    editor->idle();
}
