/*
 * Gives each new key a voice in poly mode: a silent one if possible, then a released one, then one
 * whose key is still held. The two note maps and nextVoice carry the allocation from one strike to
 * the next.
 */
#include "engine/synth_engine.h"

void SynthEngine::polyNoteOn(int note, int velocity) {
    if (noteState.noteToVoice[note] != 0) {
        triggerVoice(noteState.noteToVoice[note] - 1, note, velocity);
        return;
    }
    assignNoteToVoice(choosePolyVoice(), note, velocity);
    refreshPitches();
}

int SynthEngine::choosePolyVoice() {
    const int count = noteState.polyVoiceCount;
    for (int v = count - 1; v >= 0; --v)
        if (!isVoiceSounding(v)) return v;
    // A released voice that still rings is taken before one whose key is held.
    int v = noteState.nextVoice;
    for (int probe = 0; probe < count; ++probe) {
        if (!isVoiceGateOn(v)) return v;
        v = v == 0 ? count - 1 : v - 1;
    }
    // With all gates on, the voice before nextVoice is taken: voice 3 of four when nextVoice is 0.
    return noteState.nextVoice == 0 ? count - 1 : noteState.nextVoice - 1;
}

void SynthEngine::assignNoteToVoice(int v, int note, int velocity) {
    // A voice not yet assigned holds note 0, so this clears only the unused entry 0.
    noteState.noteToVoice[noteState.voiceToNote[v]] = 0;
    noteState.noteToVoice[note] = static_cast<uint8_t>(v + 1);
    noteState.voiceToNote[v] = static_cast<uint8_t>(note);
    triggerVoice(v, note, velocity);
    noteState.nextVoice =
        static_cast<int8_t>(noteState.nextVoice + 1 == noteState.polyVoiceCount ? 0 : noteState.nextVoice + 1);
}
