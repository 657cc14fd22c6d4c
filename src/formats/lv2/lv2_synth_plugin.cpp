#include "formats/lv2/lv2_synth_plugin.h"

#include <cstring>
#include <limits>

#include "formats/lv2/uris.h"
#include "patch/parameter_table.h"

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

static_assert(kMaxSoundingVoices == PluginInstance::kMaxVoices);

}  // namespace

Lv2SynthPlugin::Lv2SynthPlugin(double sampleRate, const char* bundlePath, const LV2_URID_Map& map,
                               const LV2_Log_Log* log)
    : instance(bundlePath, PluginInstance::ProgramFollows::kPlayingProgram),
      midiEventType(map.map(map.handle, LV2_MIDI_EVENT_URI)),
      chunkType(map.map(map.handle, LV2_ATOM_CHUNK_URI)),
      sequenceType(map.map(map.handle, LV2_ATOM_SEQUENCE_URI)),
      sessionKey(map.map(map.handle, BRELVOX_LV2_SESSION_KEY)),
      programKey(map.map(map.handle, BRELVOX_LV2_PROGRAM_KEY)),
      errorType(map.map(map.handle, LV2_LOG_ERROR_URI)),
      log(log) {
    instance.setSampleRate(static_cast<float>(sampleRate));
    for (int index = 0; index < kParamCount; ++index) lastControls[index] = static_cast<float>(parameterDefault(index));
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

// Audio thread.

void Lv2SynthPlugin::run(uint32_t frames) {
    instance.beginBlock();
    // An open editor shows a restored state.
    if (instance.programsArrived()) notifyWanted = true;
    readEditorMessages();
    if (editorSessionWaiting && instance.tryTakeSession(editorSession)) {
        editorSessionWaiting = false;
        notifyWanted = true;
    }
    applyPortChanges();
    if (clipOutput != nullptr && (*clipOutput > 0.5f) != instance.clipOutput())
        instance.setClipOutput(*clipOutput > 0.5f);
    queueMidi();
    if (left != nullptr && right != nullptr) {
        std::memset(left, 0, sizeof(float) * frames);
        std::memset(right, 0, sizeof(float) * frames);
        instance.render(left, right, static_cast<int32_t>(frames));
    }
    if (playingProgram != nullptr) *playingProgram = static_cast<float>(instance.playingProgram());
    if (soundingVoices != nullptr) *soundingVoices = static_cast<float>(instance.soundingVoiceCount());
    writeNotify();
}

void Lv2SynthPlugin::applyPortChanges() {
    for (const float* control : controls)
        if (control == nullptr) return;
    const float program = *controls[kProgramPort];
    if (program != lastControls[kProgramPort]) {
        lastControls[kProgramPort] = program;
        instance.selectProgram(portValueToStep(program, kProgramCount));
    }
    for (int index = 0; index < kParamCount; ++index) {
        const float value = *controls[index];
        if (value == lastControls[index]) continue;
        lastControls[index] = value;
        instance.setParameterStep(index, portValueToStep(value, parameterSteps(index)));
    }
}

void Lv2SynthPlugin::readEditorMessages() {
    forEachEvent(midiInput, [this](const LV2_Atom_Event& event, const uint8_t* bytes) {
        if (event.body.type != chunkType) return;
        if (event.body.size == 0) {
            notifyWanted = true;
            return;
        }
        // The session is filled in place, so a message that fails part-way must not be applied.
        editorSessionWaiting = readSessionState(bytes, event.body.size, editorSession);
    });
}

void Lv2SynthPlugin::queueMidi() {
    forEachEvent(midiInput, [this](const LV2_Atom_Event& event, const uint8_t* bytes) {
        if (event.body.type != midiEventType || event.body.size == 0) return;
        uint32_t message = 0;
        for (uint32_t i = 0; i < event.body.size && i < 3; ++i) message |= static_cast<uint32_t>(bytes[i]) << (8 * i);
        const int64_t frame = event.time.frames;
        instance.queueMidi(message, static_cast<int32_t>(frame < std::numeric_limits<int32_t>::max()
                                                             ? frame
                                                             : std::numeric_limits<int32_t>::max()));
    });
}

void Lv2SynthPlugin::writeNotify() {
    if (notify == nullptr) return;
    // The host gives the buffer's capacity in the atom's size.
    const uint32_t capacity = notify->atom.size;
    notify->atom.type = sequenceType;
    notify->atom.size = sizeof(LV2_Atom_Sequence_Body);
    notify->body = {0, 0};
    const int32_t refusals = instance.refusedStateCount();
    if (refusals != notifiedRefusals) notifyWanted = true;
    if (!notifyWanted) return;
    instance.snapshotOnAudioThread(notifyState);
    const uint32_t size = writeSessionState(nullptr, notifyState);
    if (sizeof(LV2_Atom_Sequence_Body) + atomEventStride(size) > capacity) return;
    auto* event = reinterpret_cast<LV2_Atom_Event*>(&notify->body + 1);
    event->time.frames = 0;
    event->body = {size, chunkType};
    writeSessionState(reinterpret_cast<uint8_t*>(event + 1), notifyState);
    notify->atom.size += atomEventStride(size);
    notifyWanted = false;
    // After the session, so that an editor that opens later learns of refusals before it opened too.
    if (refusals == 0 ||
        sizeof(LV2_Atom_Sequence_Body) + atomEventStride(size) + atomEventStride(kRefusalNoticeSize) > capacity)
        return;
    auto* notice = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(&notify->body) + notify->atom.size);
    notice->time.frames = 0;
    notice->body = {kRefusalNoticeSize, chunkType};
    writeRefusalNotice(reinterpret_cast<uint8_t*>(notice + 1), refusals);
    notify->atom.size += atomEventStride(kRefusalNoticeSize);
    notifiedRefusals = refusals;
}

// State, off the audio thread.

LV2_State_Status Lv2SynthPlugin::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    const std::vector<uint8_t> bytes = instance.saveState();
    return store(handle, sessionKey, bytes.data(), bytes.size(), chunkType, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2SynthPlugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    if (const void* data = retrieve(handle, sessionKey, &size, &type, &flags)) {
        if (type != chunkType) return refused(LV2_STATE_ERR_BAD_TYPE, "the saved session is not a chunk");
        return instance.restoreState(static_cast<const uint8_t*>(data), size)
                   ? LV2_STATE_SUCCESS
                   : refused(LV2_STATE_ERR_UNKNOWN, "the saved session is damaged or of a newer version");
    }
    if (const void* program = retrieve(handle, programKey, &size, &type, &flags)) {
        if (type != chunkType) return refused(LV2_STATE_ERR_BAD_TYPE, "the saved program is not a chunk");
        return instance.restoreProgram(static_cast<const uint8_t*>(program), size)
                   ? LV2_STATE_SUCCESS
                   : refused(LV2_STATE_ERR_UNKNOWN, "the saved program is damaged");
    }
    return LV2_STATE_ERR_NO_PROPERTY;
}

LV2_State_Status Lv2SynthPlugin::refused(LV2_State_Status status, const char* why) {
    if (status == LV2_STATE_ERR_BAD_TYPE) instance.countRefusedState();
    if (log != nullptr)
        log->printf(log->handle, errorType, "brelvox: state refused: %s; the programs stay as they were\n", why);
    return status;
}
