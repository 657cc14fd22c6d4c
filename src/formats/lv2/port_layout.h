#pragma once

#include <cstdint>

#include "patch/parameter_table.h"

// The plug-in's ports: one control input per parameter at the parameter's own index, then the program.
constexpr uint32_t kProgramPort = kParamCount;
// Reports the program that plays, which a MIDI program change moves too.
constexpr uint32_t kPlayingProgramPort = kProgramPort + 1;
constexpr uint32_t kMidiInputPort = kProgramPort + 2;
constexpr uint32_t kLeftOutputPort = kProgramPort + 3;
constexpr uint32_t kRightOutputPort = kProgramPort + 4;
// The editor's: the output clipping switch, the count of sounding voices, and the atom output that
// answers the editor with the whole session (a chunk as the state keeps it).
constexpr uint32_t kClipOutputPort = kProgramPort + 5;
constexpr uint32_t kSoundingVoicesPort = kProgramPort + 6;
constexpr uint32_t kNotifyPort = kProgramPort + 7;
// The sounding-voices port's maximum, the size of the voice pool.
constexpr int kMaxSoundingVoices = 16;
constexpr uint32_t kPortCount = kProgramPort + 8;
// Room the notify port asks for: a session whose 128 names are all of the longest length.
constexpr uint32_t kNotifyCapacity = 32768;

// A control port's float as a step: nearest step, held to 0 and steps - 1 (NaN gives 0).
inline int portValueToStep(float value, int steps) {
    if (!(value > 0.0f)) return 0;
    if (value >= static_cast<float>(steps - 1)) return steps - 1;
    return static_cast<int>(value + 0.5f);
}
