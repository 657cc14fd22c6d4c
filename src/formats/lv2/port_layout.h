#pragma once

#include <cstddef>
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

// The notify port's notice that the plug-in refused saved states: "BRLr" and their count, little-endian.
constexpr uint32_t kRefusalNoticeSize = 8;
inline void writeRefusalNotice(uint8_t* into, int32_t count) {
    const uint8_t notice[kRefusalNoticeSize] = {'B',
                                                'R',
                                                'L',
                                                'r',
                                                static_cast<uint8_t>(count),
                                                static_cast<uint8_t>(count >> 8),
                                                static_cast<uint8_t>(count >> 16),
                                                static_cast<uint8_t>(count >> 24)};
    for (uint32_t i = 0; i < kRefusalNoticeSize; ++i) into[i] = notice[i];
}
inline bool readRefusalNotice(const uint8_t* data, size_t size, int32_t& count) {
    if (size != kRefusalNoticeSize || data[0] != 'B' || data[1] != 'R' || data[2] != 'L' || data[3] != 'r')
        return false;
    count = static_cast<int32_t>(data[4] | data[5] << 8 | data[6] << 16 | static_cast<uint32_t>(data[7]) << 24);
    return true;
}

// A control port's float as a step: nearest step, held to 0 and steps - 1 (NaN gives 0).
inline int portValueToStep(float value, int steps) {
    if (!(value > 0.0f)) return 0;
    if (value >= static_cast<float>(steps - 1)) return steps - 1;
    return static_cast<int>(value + 0.5f);
}
