#pragma once

#include <vector>

// Integrated loudness of a stereo signal in LUFS: K-weighting, 400 ms blocks every 100 ms, the
// absolute gate at -70 LUFS and the relative gate 10 LU below the loudness of the blocks it passes.
// Left and right both carry weight 1. A signal without a block above the absolute gate (or shorter
// than a block) gives kSilentLoudness.
constexpr double kSilentLoudness = -300;

double integratedLoudness(const std::vector<float>& left, const std::vector<float>& right, int sampleRate);

// One biquad section, a0 normalised to 1.
struct Biquad {
    double b0, b1, b2, a1, a2;
};

// The two K-weighting stages at a sample rate: the head's high shelf, then the low-cut.
Biquad kWeightingShelf(int sampleRate);
Biquad kWeightingHighPass(int sampleRate);
