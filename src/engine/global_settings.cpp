#include <algorithm>

#include "engine/synth_engine.h"

namespace {
constexpr int kTransposeCentre = 32;     // step of no transposition
constexpr int kTuneCentre = 128;         // first step that tunes upwards
constexpr long double kTuneTop = 255;    // step of a whole semitone up
} // namespace

void SynthEngine::applyGlobalSetting(int index, int step)
{
    switch (index) {
    case param::kNotelogic:
        setNotelogic(step);
        break;
    case param::kTranspose:
        transpose_ = static_cast<float>(step - kTransposeCentre);
        refreshPitches();
        break;
    case param::kTune: {
        // A square law gives fine steps around the centre.
        const long double e = (step / kTuneTop - 0.5L) * 2;
        tune_ = static_cast<float>(step >= kTuneCentre ? e * e : -e * e);
        refreshPitches();
        break;
    }
    case param::kVolume:
        setVolume(step);
        break;
    case param::kBendRange:
        // The held bend keeps its old range until the wheel moves again.
        bendRange_ = static_cast<float>(step + 1);
        break;
    default:
        // The velocity settings are only read at note-on.
        break;
    }
}

void SynthEngine::setNotelogic(int step)
{
    constexpr int kFirstPolyStep = 4;
    currentProgram_ = voices_[0].program;
    if (step < kFirstPolyStep) {
        notes_.noteMode = NoteBookkeeping::kMono;
        notes_.monoPriority = static_cast<uint8_t>(step);
        notes_.polyVoiceCount = 1;
    } else {
        notes_.noteMode = NoteBookkeeping::kPoly;
        notes_.polyVoiceCount = static_cast<int8_t>(std::min(step - (kFirstPolyStep - 1), kMaxVoices));
    }
    setVoiceCount(notes_.polyVoiceCount);
    stopAllVoices();
    resetNoteState();
    loadCurrentProgramIntoVoices();
}
