#pragma once

#include <cstdint>
#include <vector>

#include "midi_file.h"

// The highest sample rate at which frames are placed exactly in 64-bit arithmetic.
constexpr uint32_t kMaxMidiSampleRate = 1000000;

struct TimedMessage {
    int64_t frame;
    uint8_t message[3];
};

struct MidiTimeline {
    // In ascending frame order.
    std::vector<TimedMessage> messages;
    // The frame of the file's last event of any kind, its end-of-track events included.
    int64_t endFrame = 0;
};

// Merges the tracks in time order, equal ticks going by track and then by order in the track, and
// puts every channel message on the frame nearest its exact time at sampleRate (1 to
// kMaxMidiSampleRate), a time halfway between two frames going to the later one. A tempo change in
// any track applies to all; with an SMPTE division there is no tempo.
MidiTimeline placeOnFrames(const MidiFile& file, uint32_t sampleRate);
