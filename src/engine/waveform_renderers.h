#pragma once

#include <cstdint>

#include "dsp/rate_tables.h"
#include "dsp/voice.h"

// Renderers with the voices' waveforms fixed at compile time, one for each pair of waveforms, since nothing
// inside a block changes them. Each kind is built in a file of its own, so that a build can compile them side
// by side.

// Voices rendered side by side.
constexpr int kGroup = 2;

// The renderers' index for the voice's waveforms, or -1 for values outside the known ones.
inline int rendererIndex(const Voice& voice) {
    const int a = voice.oscA.waveform, b = voice.oscB.waveform;
    return a < 0 || a >= kWaveCount || b < 0 || b >= kWaveCount ? -1 : a * kWaveCount + b;
}

// A voice's sounding frames, frame by frame, until it falls silent; returns how many it sounded. ticked says
// which modulators tick frame by frame.
using FrameRenderer = int32_t (*)(Voice& voice, const RateTables& tables, const int16_t* noise, int32_t (*output)[2],
                                  int32_t frames, uint32_t ticked);
FrameRenderer frameRendererOf(const Voice& voice);

// A group's plain chains, stage by stage, for voices of one of the known pairs; rendered[n] says how many frames
// voice n sounded.
void renderPlainGroup(Voice* const voices[kGroup], const RateTables& tables, const int16_t* const noise[kGroup],
                      int32_t (*const output[kGroup])[2], int32_t frames, const uint32_t ticked[kGroup],
                      int32_t rendered[kGroup]);

// A voice's plain chain, stage by stage as renderPlainGroup takes a group's, for a voice of one of the known pairs;
// returns how many frames it sounded.
int32_t renderPlainVoice(Voice& voice, const RateTables& tables, const int16_t* noise, int32_t (*output)[2],
                         int32_t frames, uint32_t ticked);
