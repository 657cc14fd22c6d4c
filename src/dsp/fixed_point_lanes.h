#pragma once

#include <emmintrin.h>

#include <cstdint>

// Four 32-bit fixed-point values side by side in SSE2 lanes; each operation gives every lane exactly what its
// namesake in fixed_point.h gives (wrapping modulo 2^32). SSE2 alone has no signed 32-bit multiply, so the
// signed high half comes from the unsigned products with the usual corrections.
// Twins: fixed_point.h, bound by FixedPointLanes.EachLaneGivesTheScalarResult.
namespace lanes {

using Lanes = __m128i;

// The processor has one vector shifter and one multiplier but several adders and shufflers, so these avoid
// shifts where an addition, comparison or shuffle does the same.

inline Lanes splat(int32_t x) { return _mm_set1_epi32(x); }
inline Lanes add(Lanes a, Lanes b) { return _mm_add_epi32(a, b); }
inline Lanes sub(Lanes a, Lanes b) { return _mm_sub_epi32(a, b); }
inline Lanes twice(Lanes a) { return _mm_add_epi32(a, a); }

// All ones in the lanes where a < 0.
inline Lanes negativeMask(Lanes a) { return _mm_cmpgt_epi32(_mm_setzero_si128(), a); }

// The high halves of the unsigned 64-bit products of the lanes: lanes 0 and 1 spread to the even lanes for one
// multiplication, lanes 2 and 3 for the other.
inline Lanes mulHiUnsigned(Lanes a, Lanes b) {
    const Lanes low =
        _mm_mul_epu32(_mm_shuffle_epi32(a, _MM_SHUFFLE(1, 1, 0, 0)), _mm_shuffle_epi32(b, _MM_SHUFFLE(1, 1, 0, 0)));
    const Lanes high =
        _mm_mul_epu32(_mm_shuffle_epi32(a, _MM_SHUFFLE(3, 3, 2, 2)), _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 3, 2, 2)));
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(low), _mm_castsi128_ps(high), _MM_SHUFFLE(3, 1, 3, 1)));
}

// mulHi: taking a lane as unsigned adds 2^32 times the other factor to the product where it is negative.
inline Lanes mulHi(Lanes a, Lanes b) {
    const Lanes correction = _mm_add_epi32(_mm_and_si128(negativeMask(a), b), _mm_and_si128(negativeMask(b), a));
    return _mm_sub_epi32(mulHiUnsigned(a, b), correction);
}

// mulHi where every lane of b is known to be at least 0.
inline Lanes mulHiByNonNegative(Lanes a, Lanes b) {
    return _mm_sub_epi32(mulHiUnsigned(a, b), _mm_and_si128(negativeMask(a), b));
}

inline Lanes mulQ31(Lanes a, Lanes b) { return twice(mulHi(a, b)); }
inline Lanes mulQ31ByNonNegative(Lanes a, Lanes b) { return twice(mulHiByNonNegative(a, b)); }

inline Lanes onesAbs(Lanes x) { return _mm_xor_si128(x, negativeMask(x)); }

// clampSym, with C++'s division by 2 rounding toward zero.
inline Lanes clampSym(Lanes a, Lanes b) {
    const Lanes d = _mm_sub_epi32(onesAbs(_mm_add_epi32(a, b)), onesAbs(_mm_sub_epi32(a, b)));
    return _mm_srai_epi32(_mm_sub_epi32(d, negativeMask(d)), 1);
}

// Four rows of four lanes turned into four columns: lane n of row k becomes lane k of row n.
inline void transpose(Lanes& r0, Lanes& r1, Lanes& r2, Lanes& r3) {
    const Lanes t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
    const Lanes t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
    r0 = _mm_unpacklo_epi64(t0, t1), r1 = _mm_unpackhi_epi64(t0, t1);
    r2 = _mm_unpacklo_epi64(t2, t3), r3 = _mm_unpackhi_epi64(t2, t3);
}

}  // namespace lanes
