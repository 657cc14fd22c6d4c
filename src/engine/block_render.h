#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

#include "dsp/noise_source.h"

// The voices' fixed-point output has 2^25 for full scale.
constexpr long double kVoiceOutputScale = 0x1p-25L;

// Adds one voice's fixed-point frames into a host buffer pair.
// Twin: mixVoicesFrames, bound by BlockRender.MixingAllVoicesMatchesPassesVoiceByVoice.
inline void mixVoiceFrames(float* left, float* right, const int32_t (*frames)[2], int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        left[i] = static_cast<float>(left[i] + frames[i][0] * kVoiceOutputScale);
        right[i] = static_cast<float>(right[i] + frames[i][1] * kVoiceOutputScale);
    }
}

// Frame i of every voice added into the host samples, voice after voice, in extended precision.
inline void mixFrameExtended(float& left, float& right, const int32_t (*const frames[])[2], int voiceCount, int32_t i) {
    float l = left, r = right;
    for (int n = 0; n < voiceCount; ++n) {
        l = static_cast<float>(l + frames[n][i][0] * kVoiceOutputScale);
        r = static_cast<float>(r + frames[n][i][1] * kVoiceOutputScale);
    }
    left = l, right = r;
}

// Frames i to i + 3 of every voice added into the host samples in float, where that is exact; false, with the host
// samples untouched, where it is not. Counted in units of 2^-25 (a power of two, so every rounding scales with
// it), the host samples must be whole units of at most 2^31 and every voice frame a float: then each float sum
// is the one rounding of an exact sum that the double form below makes, on the same operands.
// Twin: the double form in mixVoicesFrames, bound by BlockRender.MixingAllVoicesMatchesPassesVoiceByVoice.
inline bool mixFourFramesInFloat(float* left, float* right, const int32_t (*const frames[])[2], int voiceCount,
                                 int32_t i) {
    const __m128 unitsPerHostSample = _mm_set1_ps(0x1p25f), unit = _mm_set1_ps(0x1p-25f);
    const __m128 hostLeft = _mm_mul_ps(_mm_loadu_ps(left + i), unitsPerHostSample);
    const __m128 hostRight = _mm_mul_ps(_mm_loadu_ps(right + i), unitsPerHostSample);
    // (left, right) pairs of frames i and i + 1, then of i + 2 and i + 3, as the voices lay them out.
    __m128 early = _mm_unpacklo_ps(hostLeft, hostRight), late = _mm_unpackhi_ps(hostLeft, hostRight);
    // Beyond 2^31 units the truncation gives 0x80000000, which equals only -2^31 units.
    __m128i exact = _mm_and_si128(_mm_castps_si128(_mm_cmpeq_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(early)), early)),
                                  _mm_castps_si128(_mm_cmpeq_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(late)), late)));
    for (int n = 0; n < voiceCount; ++n) {
        const __m128i firstTwo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames[n][i]));
        const __m128i lastTwo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames[n][i + 2]));
        const __m128 firstFloats = _mm_cvtepi32_ps(firstTwo), lastFloats = _mm_cvtepi32_ps(lastTwo);
        exact = _mm_and_si128(exact, _mm_and_si128(_mm_cmpeq_epi32(_mm_cvttps_epi32(firstFloats), firstTwo),
                                                   _mm_cmpeq_epi32(_mm_cvttps_epi32(lastFloats), lastTwo)));
        early = _mm_add_ps(early, firstFloats);
        late = _mm_add_ps(late, lastFloats);
    }
    if (_mm_movemask_epi8(exact) != 0xFFFF) return false;
    early = _mm_mul_ps(early, unit), late = _mm_mul_ps(late, unit);
    _mm_storeu_ps(left + i, _mm_shuffle_ps(early, late, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(right + i, _mm_shuffle_ps(early, late, _MM_SHUFFLE(3, 1, 3, 1)));
    return true;
}

// Adds the voices' frames into the host buffers as separate passes voice after voice would, with one load
// and store of each host sample. Every sum still rounds to float after each voice, but in double where that
// is exact: for a host sample a that is a multiple of 2^-25 with |a| <= 2^6, each sum is a multiple of 2^-25
// below 2^12 (a float rounding of such a sum stays a multiple of 2^-25: below 2^-1 it is exact, above it
// the float's unit is 2^-24 or more), so it has fewer than 2^37 units and double and extended both hold it
// exactly before the one rounding to float. Voice frames past a voice's rendered count are not added.
// Twin: mixVoiceFrames voice after voice, bound by BlockRender.MixingAllVoicesMatchesPassesVoiceByVoice.
inline void mixVoicesFrames(float* left, float* right, const int32_t (*const frames[])[2], const int32_t rendered[],
                            int voiceCount) {
    int32_t common = voiceCount > 0 ? rendered[0] : 0;
    for (int n = 1; n < voiceCount; ++n) common = std::min(common, rendered[n]);
    const __m128d scale = _mm_set1_pd(0x1p-25), unitsPerHostSample = _mm_set1_pd(0x1p25);
    // True in both lanes when both host samples are whole multiples of 2^-25 of at most 2^6 (2^31 units):
    // beyond that, the truncation gives 0x80000000, which equals only -2^31 units.
    auto wholeUnits = [&](__m128d a) {
        const __m128d units = _mm_mul_pd(a, unitsPerHostSample);
        return _mm_movemask_pd(_mm_cmpeq_pd(_mm_cvtepi32_pd(_mm_cvttpd_epi32(units)), units)) == 3;
    };
    // Four frames at a time: each sum waits for the one before it, so four frames' sums go side by side.
    int32_t i = 0;
    for (; i + 4 <= common; i += 4) {
        if (mixFourFramesInFloat(left, right, frames, voiceCount, i)) continue;
        const __m128 hostLeft = _mm_loadu_ps(left + i), hostRight = _mm_loadu_ps(right + i);
        // (left, right) pairs of frames i to i + 3.
        const __m128 early = _mm_unpacklo_ps(hostLeft, hostRight), late = _mm_unpackhi_ps(hostLeft, hostRight);
        __m128d pairs[4] = {_mm_cvtps_pd(early), _mm_cvtps_pd(_mm_movehl_ps(early, early)), _mm_cvtps_pd(late),
                            _mm_cvtps_pd(_mm_movehl_ps(late, late))};
        if (!wholeUnits(pairs[0]) || !wholeUnits(pairs[1]) || !wholeUnits(pairs[2]) || !wholeUnits(pairs[3])) {
            for (int32_t j = i; j < i + 4; ++j) mixFrameExtended(left[j], right[j], frames, voiceCount, j);
            continue;
        }
        __m128 sums[4] = {early, _mm_movehl_ps(early, early), late, _mm_movehl_ps(late, late)};
        for (int n = 0; n < voiceCount; ++n) {
            const __m128i firstTwo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames[n][i]));
            const __m128i lastTwo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames[n][i + 2]));
            const __m128i voiceFrames[4] = {firstTwo, _mm_unpackhi_epi64(firstTwo, firstTwo), lastTwo,
                                            _mm_unpackhi_epi64(lastTwo, lastTwo)};
            for (int f = 0; f < 4; ++f) {
                sums[f] = _mm_cvtpd_ps(_mm_add_pd(pairs[f], _mm_mul_pd(_mm_cvtepi32_pd(voiceFrames[f]), scale)));
                pairs[f] = _mm_cvtps_pd(sums[f]);
            }
        }
        const __m128 earlySums = _mm_movelh_ps(sums[0], sums[1]), lateSums = _mm_movelh_ps(sums[2], sums[3]);
        _mm_storeu_ps(left + i, _mm_shuffle_ps(earlySums, lateSums, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(right + i, _mm_shuffle_ps(earlySums, lateSums, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (; i < common; ++i) mixFrameExtended(left[i], right[i], frames, voiceCount, i);
    // The voices that sounded longer, each in turn over the frames it alone adds from here.
    for (int n = 0; n < voiceCount; ++n)
        mixVoiceFrames(left + common, right + common, frames[n] + common, rendered[n] - common);
}

// Hard limit at +-0.99 without a branch; smaller values pass as they are.
// Twin: limitSample and limitSamples, bound by BlockRender.LimiterMatchesExtendedPrecisionWhereItTakesTheExactForm.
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
// Twin: limitSampleExtended, bound by BlockRender.LimiterMatchesExtendedPrecisionWhereItTakesTheExactForm.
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
