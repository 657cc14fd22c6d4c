#pragma once

#include <cstdint>

#include "dsp/filter.h"
#include "dsp/fixed_point_lanes.h"
#include "dsp/voice_render.h"

// The integer parts of a voice's control stage for four frames at once, from rows of source values: each lane
// gives what the frame-by-frame form in voice_render.h or filter.h gives for its frame.
namespace control_lanes {

using lanes::Lanes;
using namespace routing;

inline Lanes load(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(int32_t* p, Lanes x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }

// Rows of a stretch's source values.
struct SourceRows {
    const int32_t *envelopeA, *envelopeB, *modulatorA, *modulatorB;
};

// Frames [0, count) of a row: four at a time by fourAt(i), the rest by oneAt(i).
template <typename FourAt, typename OneAt>
inline void fillRow(int32_t* __restrict row, int32_t count, FourAt fourAt, OneAt oneAt) {
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) store(row + i, fourAt(i));
    for (; i < count; ++i) row[i] = oneAt(i);
}

// voice_render::envelopesAt and modulatorsAt: the sum of a and b where they are routed to d.
// Twin: voice_render::envelopesAt and modulatorsAt, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
inline Lanes routedSum(uint32_t r, Destination d, Source sa, Source sb, Lanes a, Lanes b) {
    using voice_render::routedMask;
    return lanes::add(_mm_and_si128(b, lanes::splat(routedMask(r, d, sb))),
                      _mm_and_si128(a, lanes::splat(routedMask(r, d, sa))));
}
inline Lanes envelopesAt(uint32_t r, Destination d, Lanes a, Lanes b) {
    return routedSum(r, d, kEnvelopeA, kEnvelopeB, a, b);
}
inline Lanes modulatorsAt(uint32_t r, Destination d, Lanes a, Lanes b) {
    return routedSum(r, d, kModulatorA, kModulatorB, a, b);
}

// Twin: voice_render::noiseSignal, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
inline Lanes noiseSignal(const Voice& v, const int16_t* noise) {
    const Lanes n = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(noise));
    return lanes::mulQ31(_mm_slli_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(n, n), 16), 10), lanes::splat(v.noiseLevel));
}

// Twin: voice_render::pitchOffset, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
template <typename ReachOfD>
inline Lanes pitchOffset(uint32_t r, Destination d, int32_t envelopeDepth, int32_t modulatorDepth, const SourceRows& s,
                         int32_t i, ReachOfD reach) {
    if (!reach.envelopes && !reach.modulators) return _mm_setzero_si128();
    Lanes c = _mm_setzero_si128();
    if (reach.envelopes) {
        const Lanes e =
            envelopesAt(r, d, _mm_srai_epi32(load(s.envelopeA + i), 15), _mm_srai_epi32(load(s.envelopeB + i), 15));
        c = lanes::mulQ31(e, lanes::splat(envelopeDepth));
    }
    if (reach.modulators)
        c = lanes::add(c, lanes::mulQ31(modulatorsAt(r, d, load(s.modulatorA + i), load(s.modulatorB + i)),
                                        lanes::splat(modulatorDepth)));
    return _mm_srai_epi32(lanes::clampSym(c, lanes::splat(0x7FFF)), 4);
}

// pulseWidthOfA's integer width, before it becomes a fraction.
// Twin: voice_render::pulseWidthOfA, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
template <typename ReachOfWidth>
inline Lanes pulseWidthOfA(const Voice& v, const SourceRows& s, int32_t i, ReachOfWidth reach) {
    const uint32_t r = v.routing;
    Lanes w = lanes::splat(v.pulseWidthA);
    if (reach.envelopes)
        w = lanes::add(w, lanes::mulQ31(envelopesAt(r, kWidthA, load(s.envelopeA + i), load(s.envelopeB + i)),
                                        lanes::splat(v.widthEnvDepth)));
    if (reach.modulators) {
        const Lanes m = modulatorsAt(r, kWidthA, _mm_slli_epi32(load(s.modulatorA + i), 15),
                                     _mm_slli_epi32(load(s.modulatorB + i), 15));
        w = lanes::add(w, lanes::mulQ31(m, lanes::splat(v.widthModDepth)));
    }
    return w;
}
// The fraction of the width as pulseWidthOfA gives it: conversion and product round as the scalar ones do.
inline void storePulseWidth(float* p, Lanes w) {
    _mm_storeu_ps(p, _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(w, lanes::splat(0x7FFFFFFF))),
                                _mm_set1_ps(4.656612873077393e-10f)));
}

// Twin: cutoffModulation (filter.h), bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
template <typename ReachOfCutoff>
inline Lanes cutoffModulation(const Voice& v, const SourceRows& s, int32_t i, ReachOfCutoff reach) {
    const uint32_t r = v.routing;
    Lanes c = _mm_setzero_si128();
    if (reach.envelopes) {
        const Lanes e = envelopesAt(r, kCutoff, _mm_srai_epi32(load(s.envelopeA + i), 14),
                                    _mm_srai_epi32(load(s.envelopeB + i), 14));
        c = lanes::mulQ31(e, lanes::splat(v.cutoffEnvDepth));
    }
    if (reach.modulators)
        c = lanes::add(c, lanes::mulQ31(modulatorsAt(r, kCutoff, load(s.modulatorA + i), load(s.modulatorB + i)),
                                        lanes::splat(v.cutoffModDepth)));
    return c;
}

// Twin: cutoffTableIndex (filter.h), bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
inline Lanes cutoffTableIndex(Lanes c) {
    const Lanes above = _mm_cmpgt_epi32(c, lanes::splat(kMaxCutoff));
    c = _mm_or_si128(_mm_and_si128(above, lanes::splat(kMaxCutoff)), _mm_andnot_si128(above, c));
    return _mm_andnot_si128(lanes::negativeMask(c), _mm_srai_epi32(c, 4));
}

// amplitudeAt for the level rows of the envelope that sets the amplitude.
// Twin: voice_render::amplitudeAt, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
inline Lanes amplitudeAt(const Voice& v, const SourceRows& s, int32_t i) {
    const uint32_t r = v.routing;
    const Lanes e = lanes::twice(load((r & bit(kAmplitude, kEnvelopeA) ? s.envelopeA : s.envelopeB) + i));
    Lanes a = lanes::mulQ31(lanes::splat(mulQ31(v.masterGain, v.outputLevel)), e);
    if (r & voice_render::modulatorBits(kAmplitude)) {
        const Lanes m = load((r & bit(kAmplitude, kModulatorA) ? s.modulatorA : s.modulatorB) + i);
        const Lanes g = lanes::add(lanes::mulQ31(_mm_slli_epi32(m, 15), lanes::splat(v.ampModDepth)),
                                   lanes::splat(0x7FFFFFFF - (v.ampModDepth >> 1)));
        a = lanes::mulQ31(a, g);
    }
    return a;
}

// Twin: voice_render::panPositionOf, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
inline Lanes panPositionOf(const Voice& v, const SourceRows& s, int32_t i) {
    const uint32_t r = v.routing;
    if (r & bit(kPanning, kModulatorA))
        return lanes::add(lanes::mulQ31(load(s.modulatorA + i), lanes::splat(v.panModDepth)), lanes::splat(0x8000));
    if (r & bit(kPanning, kModulatorB))
        return lanes::add(lanes::mulQ31(load(s.modulatorB + i), lanes::splat(v.panModDepth)), lanes::splat(0x8000));
    return lanes::splat(v.panPosition);
}

}  // namespace control_lanes
