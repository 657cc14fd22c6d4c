#pragma once

#include <immintrin.h>

#include <cstdint>

// Eight voices' values of one fixed-point quantity in two AVX2 registers, with the operators of int32_t and the
// helpers of fixed_point.h, as LaneValue has them for four. Each voice's value sits in the low half of a 64-bit
// lane (voices 0-3 in `low`, 4-7 in `high`), so that the signed multiply takes it as it is and leaves the high half
// of the product where the next operation reads it: a product is two instructions. The upper halves carry nothing.
// Every lane gives what the scalar form gives, wrapping modulo 2^32. Needs AVX2: only dsp/eight_lane_stages.cpp,
// built for it, includes this.
// Twins: the int32_t forms of fixed_point.h, bound by FullChainOutputs.MatchTheFrameByFrameStages.
struct EightLaneValue {
    __m256i low, high;
};

namespace eight_lanes {

template <typename Operation>
inline EightLaneValue each(EightLaneValue a, EightLaneValue b, Operation operation) {
    return {operation(a.low, b.low), operation(a.high, b.high)};
}
template <typename Operation>
inline EightLaneValue each(EightLaneValue a, Operation operation) {
    return {operation(a.low), operation(a.high)};
}
inline __m256i negativeMask(__m256i x) { return _mm256_cmpgt_epi32(_mm256_setzero_si256(), x); }
inline __m256i onesAbs(__m256i x) { return _mm256_xor_si256(x, negativeMask(x)); }
inline __m256i mulHi(__m256i a, __m256i b) { return _mm256_srli_epi64(_mm256_mul_epi32(a, b), 32); }

}  // namespace eight_lanes

inline EightLaneValue eightLanesOf(int32_t x) {
    const __m256i all = _mm256_set1_epi32(x);
    return {all, all};
}

inline EightLaneValue operator+(EightLaneValue a, EightLaneValue b) {
    return eight_lanes::each(a, b, [](__m256i x, __m256i y) { return _mm256_add_epi32(x, y); });
}
inline EightLaneValue operator-(EightLaneValue a, EightLaneValue b) {
    return eight_lanes::each(a, b, [](__m256i x, __m256i y) { return _mm256_sub_epi32(x, y); });
}
inline EightLaneValue operator+(EightLaneValue a, int32_t b) { return a + eightLanesOf(b); }
inline EightLaneValue operator-(EightLaneValue a, int32_t b) { return a - eightLanesOf(b); }
inline EightLaneValue operator+(int32_t a, EightLaneValue b) { return eightLanesOf(a) + b; }
inline EightLaneValue operator-(int32_t a, EightLaneValue b) { return eightLanesOf(a) - b; }
inline EightLaneValue& operator+=(EightLaneValue& a, EightLaneValue b) { return a = a + b; }

// A shift by 1 as an addition. Longer ones stay shifts, unlike LaneValue's: the eight lanes' chains are long enough
// that one instruction fewer in them counts for more than the shifter's throughput.
inline EightLaneValue operator<<(EightLaneValue a, int n) {
    if (n == 1) return a + a;
    return eight_lanes::each(a, [n](__m256i x) { return _mm256_slli_epi32(x, n); });
}
inline EightLaneValue operator>>(EightLaneValue a, int n) {
    return eight_lanes::each(a, [n](__m256i x) { return _mm256_srai_epi32(x, n); });
}
inline EightLaneValue mulHi(EightLaneValue a, EightLaneValue b) { return eight_lanes::each(a, b, eight_lanes::mulHi); }
inline EightLaneValue mulQ31(EightLaneValue a, EightLaneValue b) {
    const EightLaneValue h = mulHi(a, b);
    return h + h;
}
inline EightLaneValue mulQ31(EightLaneValue a, int32_t b) { return mulQ31(a, eightLanesOf(b)); }
inline EightLaneValue onesAbs(EightLaneValue x) { return eight_lanes::each(x, eight_lanes::onesAbs); }
// clampSym, with C++'s division by 2 rounding toward zero.
inline EightLaneValue clampSym(EightLaneValue a, EightLaneValue b) {
    return eight_lanes::each(a, b, [](__m256i x, __m256i limit) {
        using namespace eight_lanes;
        const __m256i d = _mm256_sub_epi32(onesAbs(_mm256_add_epi32(x, limit)), onesAbs(_mm256_sub_epi32(x, limit)));
        return _mm256_srai_epi32(_mm256_sub_epi32(d, negativeMask(d)), 1);
    });
}
inline EightLaneValue clampSym(EightLaneValue a, int32_t b) { return clampSym(a, eightLanesOf(b)); }
inline EightLaneValue zeroIfNegative(EightLaneValue x) {
    return eight_lanes::each(x, [](__m256i y) { return _mm256_andnot_si256(eight_lanes::negativeMask(y), y); });
}
