#include <algorithm>
#include <iterator>

#include "dsp/voice_parameters.h"
#include "engine/synth_engine.h"
#include "patch/parameter_table.h"

namespace {
// The question isVoiceSounding asks, without retiring the voice: counting must not change the sound.
bool stillSounds(const Voice& v) {
    using namespace routing;
    if (!v.active) return false;
    const Envelope* amplitude = v.routing & bit(kAmplitude, kEnvelopeA)   ? &v.envA
                                : v.routing & bit(kAmplitude, kEnvelopeB) ? &v.envB
                                                                          : nullptr;
    return amplitude ? amplitude->active != 0 : v.gate || v.gateLevel >= 0x1FFFFF;
}
}  // namespace

void SynthEngine::loadProgramIntoVoice(int v, int32_t program) {
    Voice& voice = voicePool[v];
    voice.program = static_cast<uint8_t>(program);
    const Program& stored = programStore.program(program);
    uint8_t values[kVoiceParamCount];
    for (int index = 0; index < kVoiceParamCount; ++index) values[index] = stored.value(index);
    applyProgramToVoice(voice, rateTables, values);
}

void SynthEngine::setVoicePitch(int v, float pitch) { ::setVoicePitch(voicePool[v], rateTables, pitch); }

void SynthEngine::startVoiceNote(int v, int note, bool retrigger) {
    ::startVoiceNote(voicePool[v], rateTables, note, retrigger);
}

void SynthEngine::triggerVoice(int v, int note, int velocity) {
    // Reloading the program undoes the velocity offset of the voice's previous note.
    loadProgramIntoVoice(v, voiceProgram(v));
    startVoiceNote(v, note, true);
    applyVelocityRouteIfOn(v, velocity);
    const Voice& last = voicePool[noteState.lastVoice];
    voicePool[v].glideCurrent = last.glideCurrent;
    voicePool[v].keyGlide = last.keyGlide;
    noteState.lastVoice = static_cast<int8_t>(v);
    refreshPitches();
}

void SynthEngine::releaseVoice(int v) {
    Voice& voice = voicePool[v];
    voice.gate = 0;
    voice.envA.startRelease();
    voice.envB.startRelease();
}

void SynthEngine::stopAllVoices() {
    for (int v = voicesInUse - 1; v >= 0; --v) {
        Voice& voice = voicePool[v];
        voice.gate = 0;
        voice.active = 0;
        voice.envA.stop();
        voice.envB.stop();
    }
}

int SynthEngine::countSoundingVoices() const {
    int count = 0;
    for (int v = voicesInUse - 1; v >= 0; --v) count += stillSounds(voicePool[v]);
    return count;
}

void SynthEngine::applyVelocityRoute(int v, int velocity, int parameter, int scale, int offset) {
    constexpr long double kSixtyFourth = 1.0f / 64;
    constexpr long double kStepScale = 1.0f / 255;
    constexpr long double kOffsetScale = 1.0f / 127;
    const int current = programStore.program(voicePool[v].program).value(parameter);
    const int steps = parameterSteps(parameter);
    const long double delta = (scale - 128) * kSixtyFourth * (steps * kStepScale) * velocity + 0.5L +
                              (offset * kOffsetScale - 1) * (steps - 1);
    int value = current + static_cast<int32_t>(delta);
    if (value >= steps) value = steps - 1;
    if (value < 0) value = 0;
    applyVoiceParameter(voicePool[v], rateTables, parameter, value, false);
}

void SynthEngine::applyVelocityRouteIfOn(int v, int velocity) {
    const int route = globalSteps[param::kVelocityRoute - kFirstGlobal];
    if (route != 0)
        applyVelocityRoute(v, velocity, route - 1, globalSteps[param::kVelocityScale - kFirstGlobal],
                           globalSteps[param::kVelocityOffset - kFirstGlobal]);
}

void SynthEngine::refreshPitches() {
    for (int v = voicesInUse - 1; v >= 0; --v) {
        const long double pitch =
            static_cast<long double>(voicePool[v].note) + transposeSemitones + tuneSemitones + bendSemitones;
        setVoicePitch(v, static_cast<float>(pitch));
    }
}

void SynthEngine::resetNoteState() {
    noteState.lastVoice = 0;
    noteState.nextVoice = 0;
    std::fill(std::begin(noteState.noteToVoice), std::end(noteState.noteToVoice), 0);
    std::fill(std::begin(noteState.voiceToNote), std::end(noteState.voiceToNote), 0);
    std::fill(std::begin(noteState.heldNotes), std::end(noteState.heldNotes), 0);
    std::fill(std::begin(noteState.heldPosition), std::end(noteState.heldPosition), 0);
    noteState.heldCount = 0;
}

void SynthEngine::noteOn(int note, int velocity) {
    if (noteState.noteMode == NoteBookkeeping::kMono) monoNoteOn(note, velocity);
    else polyNoteOn(note, velocity);
}

void SynthEngine::noteOff(int note) {
    if (noteState.noteMode == NoteBookkeeping::kMono) {
        monoNoteOff(note);
    } else if (noteState.noteToVoice[note] != 0) {
        // The maps stay, so the key struck again while its voice rings gets that voice back.
        releaseVoice(noteState.noteToVoice[note] - 1);
    }
}
