#pragma once

#include <cstdint>

#include "dsp/fixed_point_lanes.h"

// Four voices' values of one fixed-point quantity in SSE2 lanes, with the operators of int32_t and the helpers of
// fixed_point.h, so that a stage written once over its value type (filterStep, shaperFilterStep, shape) runs on
// one voice or on four side by side. Every lane gives what the scalar form gives, wrapping modulo 2^32.
// Twins: the int32_t forms of fixed_point.h, bound by FixedPointLanes.EachLaneGivesTheScalarResult and
// FullChainOutputs.MatchTheFrameByFrameStages.
struct LaneValue {
    lanes::Lanes v;
};

// A value known to be at least 0 in every lane: a product by it takes one correction fewer.
struct NonNegativeLaneValue {
    lanes::Lanes v;
    operator LaneValue() const { return {v}; }
};

inline LaneValue lanesOf(int32_t x) { return {lanes::splat(x)}; }

inline LaneValue operator+(LaneValue a, LaneValue b) { return {lanes::add(a.v, b.v)}; }
inline LaneValue operator-(LaneValue a, LaneValue b) { return {lanes::sub(a.v, b.v)}; }
inline LaneValue operator+(LaneValue a, int32_t b) { return a + lanesOf(b); }
inline LaneValue operator-(LaneValue a, int32_t b) { return a - lanesOf(b); }
inline LaneValue operator+(int32_t a, LaneValue b) { return lanesOf(a) + b; }
inline LaneValue operator-(int32_t a, LaneValue b) { return lanesOf(a) - b; }
inline LaneValue& operator+=(LaneValue& a, LaneValue b) { return a = a + b; }

// Small shifts as additions: the processor has one vector shifter but several adders.
inline LaneValue operator<<(LaneValue a, int n) {
    if (n == 1) return {lanes::twice(a.v)};
    if (n == 2) return {lanes::twice(lanes::twice(a.v))};
    return {_mm_slli_epi32(a.v, n)};
}
inline LaneValue operator>>(LaneValue a, int n) { return {_mm_srai_epi32(a.v, n)}; }
inline NonNegativeLaneValue operator>>(NonNegativeLaneValue a, int n) { return {_mm_srai_epi32(a.v, n)}; }
inline LaneValue mulHi(LaneValue a, LaneValue b) { return {lanes::mulHi(a.v, b.v)}; }
inline LaneValue mulHi(LaneValue a, NonNegativeLaneValue b) { return {lanes::mulHiByNonNegative(a.v, b.v)}; }
inline LaneValue mulQ31(LaneValue a, LaneValue b) { return {lanes::mulQ31(a.v, b.v)}; }
inline LaneValue mulQ31(LaneValue a, NonNegativeLaneValue b) { return {lanes::mulQ31ByNonNegative(a.v, b.v)}; }
inline LaneValue mulQ31(LaneValue a, int32_t b) {
    return b >= 0 ? mulQ31(a, NonNegativeLaneValue{lanes::splat(b)}) : mulQ31(a, lanesOf(b));
}
inline LaneValue onesAbs(LaneValue x) { return {lanes::onesAbs(x.v)}; }
inline LaneValue clampSym(LaneValue a, LaneValue b) { return {lanes::clampSym(a.v, b.v)}; }
inline LaneValue clampSym(LaneValue a, int32_t b) { return clampSym(a, lanesOf(b)); }
inline LaneValue zeroIfNegative(LaneValue x) { return {_mm_andnot_si128(lanes::negativeMask(x.v), x.v)}; }
