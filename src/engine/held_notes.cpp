/*
 * Decides which key sounds on which voice. In mono mode the held keys form a stack, and voice 0
 * plays the one the priority selects; in poly mode a key gets a voice of its own, recorded in two
 * maps that mirror each other.
 */
#include <algorithm>

#include "engine/synth_engine.h"

int SynthEngine::selectHeldNote(int priority) const
{
    const uint8_t* first = notes_.heldNotes;
    const uint8_t* end = first + notes_.heldCount;
    switch (priority) {
    case NoteBookkeeping::kLowest:
        // An empty stack yields 255 here and 0 for the other priorities, so monoNoteOff checks
        // heldCount before it sounds the answer.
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

// Positions count from 1, leaving 0 to mean not held. A key stacked twice ends up with its later
// position.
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
        // Closes the gap: with 60, 64, 67 held, releasing 64 finds position 2, and 67 moves from
        // index 2 to index 1.
        std::copy(notes_.heldNotes + position, notes_.heldNotes + notes_.heldCount + 1, notes_.heldNotes + position - 1);
        // Cleared before the rewrite, which restores a position if the key is still on the stack a
        // second time.
        notes_.heldPosition[note] = 0;
        rewriteHeldPositions();
    }
    if (notes_.heldCount != 0)
        startVoiceNote(0, selectHeldNote(notes_.monoPriority), false);
    else
        releaseVoice(0);
    refreshPitches();
}

void SynthEngine::polyNoteOn(int note, int velocity)
{
    if (notes_.noteToVoice[note] != 0) {
        // A key that already has a voice reuses it, and nextVoice does not advance.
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
    // Probes downwards with wrap-around: four voices and nextVoice 1 give the order 1, 0, 3, 2.
    for (int probe = 0; probe < count; ++probe) {
        if (!isVoiceGateOn(v))
            return v;
        v = v == 0 ? count - 1 : v - 1;
    }
    return notes_.nextVoice == 0 ? count - 1 : notes_.nextVoice - 1;
}

void SynthEngine::assignNoteToVoice(int v, int note, int velocity)
{
    // The old key must lose its entry first, or its release would silence the new note.
    notes_.noteToVoice[notes_.voiceToNote[v]] = 0;
    notes_.noteToVoice[note] = static_cast<uint8_t>(v + 1);
    notes_.voiceToNote[v] = static_cast<uint8_t>(note);
    triggerVoice(v, note, velocity);
    notes_.nextVoice = static_cast<int8_t>(notes_.nextVoice + 1 == notes_.polyVoiceCount ? 0 : notes_.nextVoice + 1);
}
