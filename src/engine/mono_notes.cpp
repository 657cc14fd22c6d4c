/*
 * Plays voice 0 from a stack of held keys. Both a strike and a release update the stack, renumber
 * its positions, let selectHeldNote choose a key by priority, and then refresh the pitches.
 */
#include <algorithm>

#include "engine/synth_engine.h"

int SynthEngine::selectHeldNote(int priority) const {
    const uint8_t* first = noteState.heldNotes;
    const uint8_t* end = first + noteState.heldCount;
    switch (priority) {
    case NoteBookkeeping::kLowest: return first == end ? 255 : *std::min_element(first, end);
    case NoteBookkeeping::kHighest: return first == end ? 0 : *std::max_element(first, end);
    case NoteBookkeeping::kNewest: return first == end ? 0 : end[-1];
    case NoteBookkeeping::kOldest: return first == end ? 0 : *first;
    default: return 0;
    }
}

void SynthEngine::rewriteHeldPositions() {
    for (int i = 0; i < noteState.heldCount; ++i)
        noteState.heldPosition[noteState.heldNotes[i]] = static_cast<uint8_t>(i + 1);
}

void SynthEngine::monoNoteOn(int note, int velocity) {
    // A full stack means 128 keys struck without release; further keys are not heard.
    if (noteState.heldCount == NoteBookkeeping::kHeldCapacity) return;
    noteState.heldNotes[noteState.heldCount++] = static_cast<uint8_t>(note);
    rewriteHeldPositions();
    // The reload comes first because it would wipe out the velocity offset applied next.
    loadProgramIntoVoice(0, voiceProgram(0));
    applyVelocityRouteIfOn(0, velocity);
    // Only the first key down retriggers; later ones change the note while the voice keeps
    // running.
    startVoiceNote(0, selectHeldNote(noteState.monoPriority), noteState.heldCount == 1);
    refreshPitches();
}

void SynthEngine::monoNoteOff(int note) {
    const int position = noteState.heldPosition[note];
    if (position != 0) {
        --noteState.heldCount;
        // heldCount has already dropped, so the source ends at heldCount + 1, the old end of the
        // stack.
        std::copy(noteState.heldNotes + position, noteState.heldNotes + noteState.heldCount + 1,
                  noteState.heldNotes + position - 1);
        noteState.heldPosition[note] = 0;
        rewriteHeldPositions();
    }
    // Releasing a key while others are held falls back to the key the priority now selects.
    if (noteState.heldCount != 0) startVoiceNote(0, selectHeldNote(noteState.monoPriority), false);
    else releaseVoice(0);
    refreshPitches();
}
