#include <algorithm>
#include <iterator>

#include "dsp/voice_parameters.h"
#include "engine/synth_engine.h"
#include "patch/parameter_table.h"

namespace {
// The question isVoiceSounding asks, without retiring the voice: counting must not change the sound.
bool stillSounds(const Voice& v)
{
    using namespace routing;
    if (!v.active)
        return false;
    const Envelope* amplitude = v.routing & bit(kAmplitude, kEnvelopeA) ? &v.envA
        : v.routing & bit(kAmplitude, kEnvelopeB)                       ? &v.envB
                                                                        : nullptr;
    return amplitude ? amplitude->active != 0 : v.gate || v.gateLevel >= 0x1FFFFF;
}
} // namespace

void SynthEngine::loadProgramIntoVoice(int v, int32_t program)
{
    Voice& voice = voices_[v];
    voice.program = static_cast<uint8_t>(program);
    Program& stored = programs_.program(program);
    for (int index = kProgramParamCount - 1; index >= 0; --index)
        applyVoiceParameter(voice, tables_, index, stored.value(index), false);
}

void SynthEngine::setVoicePitch(int v, float pitch) { ::setVoicePitch(voices_[v], tables_, pitch); }

void SynthEngine::startVoiceNote(int v, int note, bool retrigger)
{
    ::startVoiceNote(voices_[v], tables_, note, retrigger);
}

void SynthEngine::triggerVoice(int v, int note, int velocity)
{
    // Reloading the program undoes the velocity offset of the voice's previous note.
    loadProgramIntoVoice(v, voiceProgram(v));
    startVoiceNote(v, note, true);
    applyVelocityRouteIfOn(v, velocity);
    const Voice& last = voices_[notes_.lastVoice];
    voices_[v].glideCurrent = last.glideCurrent;
    voices_[v].keyGlide = last.keyGlide;
    notes_.lastVoice = static_cast<int8_t>(v);
    refreshPitches();
}

void SynthEngine::releaseVoice(int v)
{
    Voice& voice = voices_[v];
    voice.gate = 0;
    voice.envA.startRelease();
    voice.envB.startRelease();
}

void SynthEngine::stopAllVoices()
{
    for (int v = voiceCount_ - 1; v >= 0; --v) {
        Voice& voice = voices_[v];
        voice.gate = 0;
        voice.active = 0;
        voice.envA.stop();
        voice.envB.stop();
    }
}

int SynthEngine::countSoundingVoices() const
{
    int count = 0;
    for (int v = voiceCount_ - 1; v >= 0; --v)
        count += stillSounds(voices_[v]);
    return count;
}

void SynthEngine::applyVelocityRoute(int v, int velocity, int parameter, int scale, int offset)
{
    constexpr long double kSixtyFourth = 1.0f / 64;
    constexpr long double kStepScale = 1.0f / 255;
    constexpr long double kOffsetScale = 1.0f / 127;
    const int current = programs_.program(voices_[v].program).value(parameter);
    const int steps = parameterSteps(parameter);
    const long double delta = (scale - 128) * kSixtyFourth * (steps * kStepScale) * velocity + 0.5L
        + (offset * kOffsetScale - 1) * (steps - 1);
    int value = current + static_cast<int32_t>(delta);
    if (value >= steps)
        value = steps - 1;
    if (value < 0)
        value = 0;
    applyVoiceParameter(voices_[v], tables_, parameter, value, false);
}

void SynthEngine::applyVelocityRouteIfOn(int v, int velocity)
{
    const int route = globalValues_[param::kVelocityRoute - kFirstGlobal];
    if (route != 0)
        applyVelocityRoute(v, velocity, route - 1, globalValues_[param::kVelocityScale - kFirstGlobal],
            globalValues_[param::kVelocityOffset - kFirstGlobal]);
}

void SynthEngine::refreshPitches()
{
    for (int v = voiceCount_ - 1; v >= 0; --v) {
        const long double pitch = static_cast<long double>(voices_[v].note) + transpose_ + tune_ + bend_;
        setVoicePitch(v, static_cast<float>(pitch));
    }
}

void SynthEngine::resetNoteState()
{
    notes_.lastVoice = 0;
    notes_.nextVoice = 0;
    std::fill(std::begin(notes_.noteToVoice), std::end(notes_.noteToVoice), 0);
    std::fill(std::begin(notes_.voiceToNote), std::end(notes_.voiceToNote), 0);
    std::fill(std::begin(notes_.heldNotes), std::end(notes_.heldNotes), 0);
    std::fill(std::begin(notes_.heldPosition), std::end(notes_.heldPosition), 0);
    notes_.heldCount = 0;
}

void SynthEngine::noteOn(int note, int velocity)
{
    if (notes_.noteMode == NoteBookkeeping::kMono)
        monoNoteOn(note, velocity);
    else
        polyNoteOn(note, velocity);
}

void SynthEngine::noteOff(int note)
{
    if (notes_.noteMode == NoteBookkeeping::kMono) {
        monoNoteOff(note);
    } else if (notes_.noteToVoice[note] != 0) {
        // The maps stay, so the key struck again while its voice rings gets that voice back.
        releaseVoice(notes_.noteToVoice[note] - 1);
    }
}
