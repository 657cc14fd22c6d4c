#pragma once

#include <cstdint>

#include "dsp/fixed_point.h"
#include "dsp/voice.h"

constexpr int32_t kMaxCutoff = 65535;  // 16 units per table entry, 512 per semitone
constexpr int32_t kFilterBandLimit = 0x3FFFFFF;
constexpr int32_t kShaperBandLimit = 0x7FFFFFF;

// Damping coefficient (Q31) of a "Resonance" value: small values ring longer.
inline int32_t resonanceDamping(int32_t value) {
    const long double d = 1 - (value + 8) * static_cast<long double>(0.003787878787878788);
    return static_cast<int32_t>(d * d * 2147483648.0L);
}

// The main filter's cutoff after key tracking and the key glide's step for the frame.
inline int32_t keyedCutoff(Voice& v) {
    int32_t k = v.filterKeytrack * v.keyPosition;
    if (v.glideOn) {
        v.keyGlide = v.keyGlide + mulQ31((k << 16) - v.keyGlide, v.keyGlideCoef);
        k = v.keyGlide >> 16;
    }
    return v.cutoff + k;
}

// What the routed sources add to the cutoff; reach says whether any envelope and whether any modulator is
// routed to it.
// Twin: control_lanes::cutoffModulation, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
template <typename ReachOfCutoff>
inline int32_t cutoffModulation(const Voice& v, const SourceValues& s, ReachOfCutoff reach) {
    using routing::bit, routing::kCutoff;
    constexpr uint32_t kEnvA = bit(kCutoff, routing::kEnvelopeA), kEnvB = bit(kCutoff, routing::kEnvelopeB);
    constexpr uint32_t kModA = bit(kCutoff, routing::kModulatorA), kModB = bit(kCutoff, routing::kModulatorB);
    int32_t c = 0;
    if (reach.envelopes) {
        const int32_t e = (v.routing & kEnvA ? s.envelopeA >> 14 : 0) + (v.routing & kEnvB ? s.envelopeB >> 14 : 0);
        c = mulQ31(e, v.cutoffEnvDepth);
    }
    if (reach.modulators) {
        const int32_t m = (v.routing & kModA ? s.modulatorA : 0) + (v.routing & kModB ? s.modulatorB : 0);
        c += mulQ31(m, v.cutoffModDepth);
    }
    return c;
}

// Table index of a cutoff.
// Twin: control_lanes::cutoffTableIndex, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
inline int32_t cutoffTableIndex(int32_t c) {
    if (c > kMaxCutoff) c = kMaxCutoff;
    return c >= 0 ? c >> 4 : 0;
}

// Table index of the main filter's cutoff after key tracking, glide and modulation. The sums wrap, so their
// order does not matter.
template <typename ReachOfCutoff>
inline int32_t cutoffIndex(Voice& v, const SourceValues& s, ReachOfCutoff reach) {
    const int32_t keyed = keyedCutoff(v);
    return cutoffTableIndex(keyed + cutoffModulation(v, s, reach));
}

// Modes of the filter stages fixed by the caller, or read from the voice.
constexpr int kVoiceMode = -1;

// Two passes of the state-variable filter at coefficient f. The stages take a voice, a copy of its filter and
// shaper fields (SignalStages) that can stay in registers over a stretch of frames, or four voices' fields in
// lanes (LaneStages), whose values are LaneValues (dsp/lane_value.h).
template <int kMode = kVoiceMode, typename Stages, typename Value>
inline Value filterStep(Stages& v, Value input, Value f) {
    v.filterBand = clampSym(v.filterBand, kFilterBandLimit);
    for (int pass = 0; pass < 2; ++pass) {
        const auto g = mulQ31(v.filterBand, v.resonance);
        v.filterHigh = input - v.filterLow - g;
        v.filterBand += mulHi(v.filterHigh << 2, f);
        v.filterLow += mulHi(v.filterBand << 2, f);
    }
    switch (kMode == kVoiceMode ? v.filterMode : kMode) {
    case kFilterLow: return v.filterLow;
    case kFilterHigh: return v.filterHigh;
    case kFilterBand: return v.filterBand;
    default: return v.filterHigh + v.filterLow;
    }
}

// One pass of the waveshaper's own filter; its mode sits in bits 2-3 of `shaperMode`.
template <int kMode = kVoiceMode, typename Stages, typename Value>
inline Value shaperFilterStep(Stages& v, Value input) {
    v.shaperBand = clampSym(v.shaperBand, kShaperBandLimit);
    const auto g = mulQ31(v.shaperBand, v.shaperResonance);
    v.shaperHigh = input - v.shaperLow - g;
    v.shaperBand += mulQ31(v.shaperHigh << 1, v.shaperCoef);
    v.shaperLow += mulQ31(v.shaperBand << 1, v.shaperCoef);
    switch (kMode == kVoiceMode ? v.shaperMode >> 2 : kMode) {
    case 1: return v.shaperLow;
    case 2: return v.shaperHigh;
    default: return v.shaperBand;
    }
}
