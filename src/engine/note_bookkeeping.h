#pragma once

#include <cstdint>

// Which voice plays which key; note numbers 1 to 127, 0 meaning none, voice maps hold voice + 1.
struct NoteBookkeeping {
    static constexpr int kHeldCapacity = 128;

    enum NoteMode : uint8_t { kMono, kPoly };
    enum Priority : uint8_t { kLowest, kHighest, kNewest, kOldest };

    // Mode.
    uint8_t noteMode = kPoly;
    uint8_t monoPriority = kLowest;
    int8_t polyVoiceCount = 1;
    // Poly allocation.
    int8_t nextVoice = 0;
    int8_t lastVoice = 0;
    uint8_t noteToVoice[128] = {};
    uint8_t voiceToNote[16] = {};
    // Mono stack of held keys, oldest first.
    uint8_t heldNotes[kHeldCapacity] = {};
    uint8_t heldPosition[128] = {};
    int32_t heldCount = 0;  // reaches 128, past a signed byte
};
