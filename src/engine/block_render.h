#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/noise_source.h"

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

// A block's noise values, generated ahead in the order the voices take them (voice-major).
class NoiseStream {
public:
    static constexpr int32_t kCapacity = 16 * 256;

    NoiseStream(NoiseSource& source, int32_t total) : source_(source), remaining_(total) {}

    // Up to `wanted` next values; `count` says how many (fewer only at the end of a batch).
    const int16_t* take(int32_t wanted, int32_t& count)
    {
        if (position_ == filled_) {
            filled_ = std::min(remaining_, kCapacity);
            source_.fill(values_, filled_);
            remaining_ -= filled_;
            position_ = 0;
        }
        count = std::min(wanted, filled_ - position_);
        const int16_t* values = values_ + position_;
        position_ += count;
        return values;
    }

private:
    NoiseSource& source_;
    int32_t remaining_;
    int32_t position_ = 0;
    int32_t filled_ = 0;
    int16_t values_[kCapacity];
};
