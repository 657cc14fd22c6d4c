#include <algorithm>

#include "engine/synth_engine.h"

int SynthEngine::selectHeldNote(int priority) const
{
    const uint8_t* first = notes_.heldNotes;
    const uint8_t* end = first + notes_.heldCount;
    switch (priority) {
    case NoteBookkeeping::kLowest:
        return first == end ? 255 : *std::min_element(first, end);
    case NoteBookkeeping::kHighest:
        return first == end ? 0 : *std::max_element(first, end);
    case NoteBookkeeping::kNewest:
        return first == end ? 0 : end[-1];
    case NoteBookkeeping::kOldest:
        return first == end ? 0 : *first;
    default:
        return 0;
    }
}

void SynthEngine::rewriteHeldPositions()
{
    for (int i = 0; i < notes_.heldCount; ++i)
        notes_.heldPosition[notes_.heldNotes[i]] = static_cast<uint8_t>(i + 1);
}

void SynthEngine::monoNoteOn(int note, int velocity)
{
    // A full stack means 128 keys struck without release; further keys are not heard.
    if (notes_.heldCount == NoteBookkeeping::kHeldCapacity)
        return;
    notes_.heldNotes[notes_.heldCount++] = static_cast<uint8_t>(note);
    rewriteHeldPositions();
    loadProgramIntoVoice(0, voiceProgram(0));
    applyVelocityRouteIfOn(0, velocity);
    startVoiceNote(0, selectHeldNote(notes_.monoPriority), notes_.heldCount == 1);
    refreshPitches();
}

void SynthEngine::monoNoteOff(int note)
{
    const int position = notes_.heldPosition[note];
    if (position != 0) {
        --notes_.heldCount;
        std::copy(notes_.heldNotes + position, notes_.heldNotes + notes_.heldCount + 1, notes_.heldNotes + position - 1);
        notes_.heldPosition[note] = 0;
        rewriteHeldPositions();
    }
    if (notes_.heldCount != 0)
        startVoiceNote(0, selectHeldNote(notes_.monoPriority), false);
    else
        releaseVoice(0);
    refreshPitches();
}
