#include "engine/synth_engine.h"

namespace {
enum MidiKind : uint32_t { kNoteOff = 8, kNoteOn = 9, kControlChange = 11, kProgramChange = 12, kPitchBend = 14 };
constexpr uint32_t kAllNotesOff = 123;
constexpr uint32_t kMonoModeOn = 126;
constexpr long double kBendCentre = 8192;
}  // namespace

void SynthEngine::handleMidiMessage(uint32_t message) {
    // The channel nibble is never read: all sixteen channels play alike.
    uint32_t kind = (message >> 4) & 15;
    // Data bytes are seven bits wide; a note number with the eighth bit set is refused below, and every other
    // data byte is taken as its seven bits, so that nothing reaches a value it was not made for.
    const uint32_t firstByte = (message >> 8) & 255;
    const uint32_t first = firstByte & 127;
    const uint32_t second = (message >> 16) & 127;
    switch (kind) {
    case kNoteOn:
    case kNoteOff:
        if (kind == kNoteOn && second == 0) kind = kNoteOff;
        if (first == 0 || firstByte > 127) return;
        if (kind == kNoteOn) noteOn(static_cast<int>(first), static_cast<int>(second));
        else noteOff(static_cast<int>(first));
        break;
    case kControlChange:
        if (first == kAllNotesOff || first == kMonoModeOn) {
            stopAllVoices();
            resetNoteState();
        }
        break;
    case kProgramChange:
        selectedProgram = static_cast<int32_t>(first);
        loadCurrentProgramIntoVoices();
        break;
    case kPitchBend:
        bendSemitones = static_cast<float>(((first + 128 * second) / kBendCentre - 1) * bendRangeSemitones);
        refreshPitches();
        break;
    default: break;
    }
}
