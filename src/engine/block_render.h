#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

#include "dsp/noise_source.h"

// The voices' fixed-point output has 2^25 for full scale.
constexpr long double kVoiceOutputScale = 0x1p-25L;

// Adds one voice's fixed-point frames into a host buffer pair.
inline void mixVoiceFrames(float* left, float* right, const int32_t (*frames)[2], int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        left[i] = static_cast<float>(left[i] + frames[i][0] * kVoiceOutputScale);
        right[i] = static_cast<float>(right[i] + frames[i][1] * kVoiceOutputScale);
    }
}

// Hard limit at +-0.99 without a branch; smaller values pass as they are.
inline float limitSampleExtended(float x) {
    constexpr long double kLimit = 0.99f;
    return static_cast<float>((std::fabs(x + kLimit) - std::fabs(x - kLimit)) * 0.5L);
}

// The same limit. Where x + 0.99 and x - 0.99 are exact in extended precision, the form above gives x itself,
// or the limit, exactly (and +0 for -0); a test walks every float.
inline float limitSample(float x) {
    constexpr float kLimit = 0.99f;
    const float magnitude = std::fabs(x);
    if ((magnitude >= 0x1p-40f && magnitude < 0x1p40f) || magnitude == 0)
        return std::min(std::max(x, -kLimit), kLimit) + 0.0f;
    return limitSampleExtended(x);
}

// Limits a buffer in place, four samples at a time where all four take the exact form.
inline void limitSamples(float* x, int32_t count) {
    const __m128 limit = _mm_set1_ps(0.99f), negativeLimit = _mm_set1_ps(-0.99f), zero = _mm_setzero_ps();
    const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 smallest = _mm_set1_ps(0x1p-40f), largest = _mm_set1_ps(0x1p40f);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128 v = _mm_loadu_ps(x + i);
        const __m128 magnitude = _mm_and_ps(v, magnitudeMask);
        const __m128 exact = _mm_or_ps(_mm_and_ps(_mm_cmpge_ps(magnitude, smallest), _mm_cmplt_ps(magnitude, largest)),
                                       _mm_cmpeq_ps(magnitude, zero));
        if (_mm_movemask_ps(exact) == 0xF) {
            _mm_storeu_ps(x + i, _mm_add_ps(_mm_min_ps(_mm_max_ps(v, negativeLimit), limit), zero));
        } else {
            for (int32_t k = i; k < i + 4; ++k) x[k] = limitSample(x[k]);
        }
    }
    for (; i < count; ++i) x[i] = limitSample(x[i]);
}

// A block's noise values, generated ahead in the order the voices take them (voice-major).
class NoiseStream {
public:
    static constexpr int32_t kCapacity = 16 * 256;

    NoiseStream(NoiseSource& noise, int32_t total) : source(noise), remaining(total) {}

    // Up to `wanted` next values; `count` says how many (fewer only at the end of a batch).
    const int16_t* take(int32_t wanted, int32_t& count) {
        if (position == filled) {
            filled = std::min(remaining, kCapacity);
            source.fill(buffer, filled);
            remaining -= filled;
            position = 0;
        }
        count = std::min(wanted, filled - position);
        const int16_t* values = buffer + position;
        position += count;
        return values;
    }

private:
    NoiseSource& source;
    int32_t remaining;
    int32_t position = 0;
    int32_t filled = 0;
    int16_t buffer[kCapacity];
};
