#pragma once

#include <cstdint>

// Signed 32-bit arithmetic here wraps modulo 2^32 and shifts arithmetically (docs/numerics.md).
// Twins: lanes:: in fixed_point_lanes.h, bound by FixedPointLanes.EachLaneGivesTheScalarResult.

// a·b / 2^32, rounded toward minus infinity.
inline int32_t mulHi(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 32); }

// a·b / 2^31 for Q31 fractions; the lowest bit is always 0.
inline int32_t mulQ31(int32_t a, int32_t b) { return mulHi(a, b) * 2; }

// |x| for x >= 0 and |x| - 1 for x < 0, without a branch.
inline int32_t onesAbs(int32_t x) { return x ^ (x >> 31); }

// a limited to [-b, b] for b > 0 (negative values inside the range come back one higher).
inline int32_t clampSym(int32_t a, int32_t b) { return (onesAbs(a + b) - onesAbs(a - b)) / 2; }

// x, or 0 where x < 0.
inline int32_t zeroIfNegative(int32_t x) { return x < 0 ? 0 : x; }

// x truncated toward zero; beyond the 32-bit range (and for NaN) INT32_MIN, the integer the x87 and SSE
// conversions give there, so that a runaway sample (a pulse at the rails times a full gain, a mixer sum)
// plays alike on every build and is defined.
inline int32_t truncatedSample(long double x) {
    return x > -2147483649.0L && x < 2147483648.0L ? static_cast<int32_t>(x) : INT32_MIN;
}
