#pragma once

#include <cmath>
#include <cstdint>

// The voices' fixed-point output has 2^25 for full scale.
constexpr long double kVoiceOutputScale = 0x1p-25L;

// Adds one voice's fixed-point frames into a host buffer pair.
inline void mixVoiceFrames(float* left, float* right, const int32_t (*frames)[2], int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        left[i] = static_cast<float>(left[i] + frames[i][0] * kVoiceOutputScale);
        right[i] = static_cast<float>(right[i] + frames[i][1] * kVoiceOutputScale);
    }
}

// Hard limit at +-0.99 without a branch; smaller values pass as they are.
inline float limitSample(float x)
{
    constexpr long double kLimit = 0.99f;
    return static_cast<float>((std::fabs(x + kLimit) - std::fabs(x - kLimit)) * 0.5L);
}
