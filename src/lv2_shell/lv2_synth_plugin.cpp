#include "lv2_shell/lv2_synth_plugin.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "lv2/uris.h"
#include "patch/bank_file.h"
#include "patch/instrument_file.h"
#include "shell/default_bank.h"
#include "shell/timed_render.h"

namespace {

// Calls visit(event, body) for every event of the sequence that lies wholly inside it.
template <typename Visit>
void forEachEvent(const LV2_Atom_Sequence* sequence, Visit visit) {
    if (sequence == nullptr) return;
    const auto* body = reinterpret_cast<const uint8_t*>(&sequence->body);
    const uint32_t size = sequence->atom.size;
    uint32_t offset = sizeof(LV2_Atom_Sequence_Body);
    while (offset + sizeof(LV2_Atom_Event) <= size) {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + offset);
        if (event->body.size > size - offset - sizeof(LV2_Atom_Event)) return;
        visit(*event, reinterpret_cast<const uint8_t*>(event + 1));
        offset += atomEventStride(event->body.size);
    }
}

}  // namespace

Lv2SynthPlugin::Lv2SynthPlugin(double sampleRate, const char* bundlePath, const LV2_URID_Map& map)
    : midiEventType(map.map(map.handle, LV2_MIDI_EVENT_URI)),
      chunkType(map.map(map.handle, LV2_ATOM_CHUNK_URI)),
      sequenceType(map.map(map.handle, LV2_ATOM_SEQUENCE_URI)),
      sessionKey(map.map(map.handle, BRELVOX_LV2_SESSION_KEY)),
      programKey(map.map(map.handle, BRELVOX_LV2_PROGRAM_KEY)) {
    // The same start as the VST 2 plug-in's, so that both play the same samples.
    loadDefaultBank(bundlePath);
    engine.selectProgram(0);
    engine.reset();
    engine.setSampleRate(static_cast<float>(sampleRate));
}

void Lv2SynthPlugin::loadDefaultBank(const char* bundlePath) {
    if (bundlePath == nullptr || bundlePath[0] == 0) return;
    std::string path = bundlePath;
    if (path.back() != '/') path += '/';
    path += kDefaultBankName;
    if (path.size() < kBankPathCapacity) loadBankFile(nullptr, path.c_str(), engine.programs(), nullptr);
}

void Lv2SynthPlugin::connectPort(uint32_t port, void* data) {
    if (port <= kProgramPort) controls[port] = static_cast<float*>(data);
    else if (port == kPlayingProgramPort) playingProgram = static_cast<float*>(data);
    else if (port == kMidiInputPort) midiInput = static_cast<const LV2_Atom_Sequence*>(data);
    else if (port == kLeftOutputPort) left = static_cast<float*>(data);
    else if (port == kRightOutputPort) right = static_cast<float*>(data);
    else if (port == kClipOutputPort) clipOutput = static_cast<const float*>(data);
    else if (port == kSoundingVoicesPort) soundingVoices = static_cast<float*>(data);
    else if (port == kNotifyPort) notify = static_cast<LV2_Atom_Sequence*>(data);
}

void Lv2SynthPlugin::activate() {
    eventQueue.clear();
    engine.stopAllVoices();
    engine.resetNoteState();
}

// Audio thread.

void Lv2SynthPlugin::run(uint32_t frames) {
    readEditorMessages();
    if (storeMutex.try_lock()) {
        applyStateChange();
        if (editorChangeWaiting) {
            takeOver(editorChange);
            editorChangeWaiting = false;
        }
        applyPortChanges();
        storeMutex.unlock();
    }
    if (clipOutput != nullptr) engine.setClipOutput(*clipOutput > 0.5f);
    queueMidi();
    const auto count = static_cast<int32_t>(frames);
    if (left != nullptr && right != nullptr) {
        std::memset(left, 0, sizeof(float) * frames);
        std::memset(right, 0, sizeof(float) * frames);
        renderBetweenEvents(engine, eventQueue, left, right, count);
    }
    currentProgram.store(engine.currentProgram(), std::memory_order_relaxed);
    if (playingProgram != nullptr) *playingProgram = static_cast<float>(engine.currentProgram());
    if (soundingVoices != nullptr) *soundingVoices = static_cast<float>(engine.countSoundingVoices());
    writeNotify();
}

void Lv2SynthPlugin::takeOver(const StateChange& change) {
    ProgramStore& store = engine.programs();
    if (change.wholeSession) {
        for (int32_t n = 0; n < kProgramCount; ++n)
            copyProgramInto(store.program(n), change.session.programs.program(n));
        // Only the settings that differ, so that an unchanged Notelogic leaves the notes sounding.
        for (int index = kParamCount - 1; index >= kProgramParamCount; --index) {
            const uint8_t step = change.session.globals[index - kProgramParamCount];
            if (engine.getParameterValue(index, 0) != step) engine.setParameterValue(index, step, 0);
        }
        engine.selectProgram(change.session.currentProgram);
    } else {
        copyProgramInto(store.program(engine.currentProgram()), change.session.programs.program(0));
        engine.selectProgram(engine.currentProgram());
    }
}

void Lv2SynthPlugin::applyStateChange() {
    const StateChange* change = restored.take();
    if (change == nullptr) return;
    takeOver(*change);
    // An open editor shows the restored programs.
    notifyWanted = true;
}

void Lv2SynthPlugin::applyPortChanges() {
    for (const float* control : controls)
        if (control == nullptr) return;
    if (!controlsSeen) {
        for (uint32_t port = 0; port <= kProgramPort; ++port) lastControls[port] = *controls[port];
        controlsSeen = true;
        return;
    }
    const float program = *controls[kProgramPort];
    if (program != lastControls[kProgramPort]) {
        lastControls[kProgramPort] = program;
        engine.selectProgram(portValueToStep(program, kProgramCount));
    }
    for (int index = 0; index < kParamCount; ++index) {
        const float value = *controls[index];
        if (value == lastControls[index]) continue;
        lastControls[index] = value;
        engine.setParameterValue(index, portValueToStep(value, parameterSteps(index)), engine.currentProgram());
    }
}

void Lv2SynthPlugin::readEditorMessages() {
    forEachEvent(midiInput, [this](const LV2_Atom_Event& event, const uint8_t* bytes) {
        if (event.body.type != chunkType) return;
        if (event.body.size == 0) {
            notifyWanted = true;
            return;
        }
        // The store is filled in place, so a message that fails part-way must not be applied.
        editorChangeWaiting = false;
        editorChange.wholeSession = true;
        editorChangeWaiting = readSessionState(bytes, event.body.size, editorChange.session);
    });
}

void Lv2SynthPlugin::queueMidi() {
    forEachEvent(midiInput, [this](const LV2_Atom_Event& event, const uint8_t* bytes) {
        if (event.body.type != midiEventType || event.body.size == 0) return;
        uint32_t message = 0;
        for (uint32_t i = 0; i < event.body.size && i < 3; ++i) message |= static_cast<uint32_t>(bytes[i]) << (8 * i);
        const int64_t frame = event.time.frames;
        const auto queuedFrame = static_cast<int32_t>(
            frame < std::numeric_limits<int32_t>::max() ? frame : std::numeric_limits<int32_t>::max());
        // With the pool exhausted an event is played early rather than lost, so no note is left hanging.
        if (frame <= 0 || !eventQueue.push(message, queuedFrame)) engine.handleMidiMessage(message);
    });
}

void Lv2SynthPlugin::writeNotify() {
    if (notify == nullptr) return;
    // The host gives the buffer's capacity in the atom's size.
    const uint32_t capacity = notify->atom.size;
    notify->atom.type = sequenceType;
    notify->atom.size = sizeof(LV2_Atom_Sequence_Body);
    notify->body = {0, 0};
    if (!notifyWanted) return;
    ProgramStore& store = engine.programs();
    for (int32_t n = 0; n < kProgramCount; ++n) copyProgramInto(notifyState.programs.program(n), store.program(n));
    std::memcpy(notifyState.globals, engine.globalValues(), kGlobalParamCount);
    notifyState.currentProgram = engine.currentProgram();
    const uint32_t size = writeSessionState(nullptr, notifyState);
    if (sizeof(LV2_Atom_Sequence_Body) + atomEventStride(size) > capacity) return;
    auto* event = reinterpret_cast<LV2_Atom_Event*>(&notify->body + 1);
    event->time.frames = 0;
    event->body = {size, chunkType};
    writeSessionState(reinterpret_cast<uint8_t*>(event + 1), notifyState);
    notify->atom.size += atomEventStride(size);
    notifyWanted = false;
}

// State, off the audio thread.

void Lv2SynthPlugin::snapshot(SessionState& state) {
    std::lock_guard<std::mutex> lock(storeMutex);
    ProgramStore& store = engine.programs();
    for (int32_t n = 0; n < kProgramCount; ++n) copyProgramInto(state.programs.program(n), store.program(n));
    std::memcpy(state.globals, engine.globalValues(), kGlobalParamCount);
    state.currentProgram = currentProgram.load(std::memory_order_relaxed);
    // A restored state not yet taken over is what the instance is about to be.
    if (const StateChange* change = restored.waiting()) {
        if (change->wholeSession) {
            for (int32_t n = 0; n < kProgramCount; ++n)
                copyProgramInto(state.programs.program(n), change->session.programs.program(n));
            std::memcpy(state.globals, change->session.globals, kGlobalParamCount);
            state.currentProgram = change->session.currentProgram;
        } else {
            copyProgramInto(state.programs.program(state.currentProgram), change->session.programs.program(0));
        }
    }
}

LV2_State_Status Lv2SynthPlugin::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    auto state = std::make_unique<SessionState>();
    snapshot(*state);
    std::vector<uint8_t> bytes(writeSessionState(nullptr, *state));
    writeSessionState(bytes.data(), *state);
    return store(handle, sessionKey, bytes.data(), bytes.size(), chunkType, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2SynthPlugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    // Read into the hand-over's free record, published only when whole.
    StateChange& change = restored.filling();
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    if (const void* data = retrieve(handle, sessionKey, &size, &type, &flags)) {
        if (type != chunkType) return LV2_STATE_ERR_BAD_TYPE;
        if (!readSessionState(static_cast<const uint8_t*>(data), size, change.session)) return LV2_STATE_ERR_UNKNOWN;
        change.wholeSession = true;
    } else if (const void* program = retrieve(handle, programKey, &size, &type, &flags)) {
        if (type != chunkType) return LV2_STATE_ERR_BAD_TYPE;
        if (size == 0 || size > UINT32_MAX ||
            readInstrument(static_cast<const uint8_t*>(program), static_cast<uint32_t>(size), change.session.programs,
                           0) != 0)
            return LV2_STATE_ERR_UNKNOWN;
        change.wholeSession = false;
    } else {
        return LV2_STATE_ERR_NO_PROPERTY;
    }
    restored.publish();
    return LV2_STATE_SUCCESS;
}
