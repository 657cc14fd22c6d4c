#include <algorithm>

#include "engine/synth_engine.h"

namespace {
constexpr int kTransposeCentre = 32;   // step of no transposition
constexpr int kTuneCentre = 128;       // first step that tunes upwards
constexpr long double kTuneTop = 255;  // step of a whole semitone up
}  // namespace

void SynthEngine::applyGlobalSetting(int index, int step) {
    switch (index) {
    case param::kNotelogic: setNotelogic(step); break;
    case param::kTranspose:
        transposeSemitones = static_cast<float>(step - kTransposeCentre);
        refreshPitches();
        break;
    case param::kTune: {
        // A square law gives fine steps around the centre.
        const long double e = (step / kTuneTop - 0.5L) * 2;
        tuneSemitones = static_cast<float>(step >= kTuneCentre ? e * e : -e * e);
        refreshPitches();
        break;
    }
    case param::kVolume: setVolume(step); break;
    case param::kBendRange:
        // The held bend keeps its old range until the wheel moves again.
        bendRangeSemitones = static_cast<float>(step + 1);
        break;
    default:
        // The velocity settings are only read at note-on.
        break;
    }
}

void SynthEngine::setNotelogic(int step) {
    constexpr int kFirstPolyStep = 4;
    selectedProgram = voicePool[0].program;
    if (step < kFirstPolyStep) {
        noteState.noteMode = NoteBookkeeping::kMono;
        noteState.monoPriority = static_cast<uint8_t>(step);
        noteState.polyVoiceCount = 1;
    } else {
        noteState.noteMode = NoteBookkeeping::kPoly;
        noteState.polyVoiceCount = static_cast<int8_t>(std::min(step - (kFirstPolyStep - 1), kMaxVoices));
    }
    setVoiceCount(noteState.polyVoiceCount);
    stopAllVoices();
    resetNoteState();
    loadCurrentProgramIntoVoices();
}
