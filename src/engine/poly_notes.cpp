#include "engine/synth_engine.h"

void SynthEngine::polyNoteOn(int note, int velocity)
{
    if (notes_.noteToVoice[note] != 0) {
        triggerVoice(notes_.noteToVoice[note] - 1, note, velocity);
        return;
    }
    assignNoteToVoice(choosePolyVoice(), note, velocity);
    refreshPitches();
}

int SynthEngine::choosePolyVoice()
{
    const int count = notes_.polyVoiceCount;
    for (int v = count - 1; v >= 0; --v)
        if (!isVoiceSounding(v))
            return v;
    // A released voice that still rings is taken before one whose key is held.
    int v = notes_.nextVoice;
    for (int probe = 0; probe < count; ++probe) {
        if (!isVoiceGateOn(v))
            return v;
        v = v == 0 ? count - 1 : v - 1;
    }
    return notes_.nextVoice == 0 ? count - 1 : notes_.nextVoice - 1;
}

void SynthEngine::assignNoteToVoice(int v, int note, int velocity)
{
    notes_.noteToVoice[notes_.voiceToNote[v]] = 0;
    notes_.noteToVoice[note] = static_cast<uint8_t>(v + 1);
    notes_.voiceToNote[v] = static_cast<uint8_t>(note);
    triggerVoice(v, note, velocity);
    notes_.nextVoice = static_cast<int8_t>(notes_.nextVoice + 1 == notes_.polyVoiceCount ? 0 : notes_.nextVoice + 1);
}
