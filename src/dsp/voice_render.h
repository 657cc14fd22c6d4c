#pragma once

#include <cstdint>

#include "dsp/filter.h"
#include "dsp/fixed_point.h"
#include "dsp/rate_tables.h"
#include "dsp/voice.h"

namespace voice_render {

using namespace routing;

constexpr uint32_t envelopeBits(Destination d) { return bit(d, kEnvelopeA) | bit(d, kEnvelopeB); }
constexpr uint32_t modulatorBits(Destination d) { return bit(d, kModulatorA) | bit(d, kModulatorB); }

// All ones where the source is routed to destination d.
inline int32_t routedMask(uint32_t r, Destination d, Source s) { return -static_cast<int32_t>((r & bit(d, s)) != 0); }

// The sum of the envelope levels, or of the modulator outputs, routed to destination d.
// Twin: control_lanes::envelopesAt and modulatorsAt, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
inline int32_t envelopesAt(uint32_t r, Destination d, int32_t a, int32_t b) {
    return (b & routedMask(r, d, kEnvelopeB)) + (a & routedMask(r, d, kEnvelopeA));
}
inline int32_t modulatorsAt(uint32_t r, Destination d, int32_t a, int32_t b) {
    return (b & routedMask(r, d, kModulatorB)) + (a & routedMask(r, d, kModulatorA));
}

// Whether any envelope, and whether any modulator, reaches a destination: read from the routing frame by frame,
// or fixed for a stretch's loop by routedTo.
struct Reach {
    bool envelopes, modulators;
};
template <bool kEnvelopes, bool kModulators>
struct FixedReach {
    static constexpr bool envelopes = kEnvelopes, modulators = kModulators;
};
inline Reach reachOf(uint32_t r, Destination d) { return {(r & envelopeBits(d)) != 0, (r & modulatorBits(d)) != 0}; }

// Calls body with destination d's reach fixed at compile time.
template <typename Body>
inline void routedTo(uint32_t r, Destination d, Body&& body) {
    const Reach reach = reachOf(r, d);
    if (reach.envelopes) {
        if (reach.modulators) body(FixedReach<true, true>{});
        else body(FixedReach<true, false>{});
    } else {
        if (reach.modulators) body(FixedReach<false, true>{});
        else body(FixedReach<false, false>{});
    }
}

// Offset of the pitch or of oscillator B's detune in 1/64 semitones, -2048 to 2047.
// Twin: control_lanes::pitchOffset, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
template <typename ReachOfD = Reach>
inline int32_t pitchOffset(uint32_t r, Destination d, int32_t envelopeDepth, int32_t modulatorDepth,
                           const SourceValues& s, ReachOfD reach) {
    if (!reach.envelopes && !reach.modulators) return 0;
    int32_t c = 0;
    if (reach.envelopes) c = mulQ31(envelopesAt(r, d, s.envelopeA >> 15, s.envelopeB >> 15), envelopeDepth);
    if (reach.modulators) c += mulQ31(modulatorsAt(r, d, s.modulatorA, s.modulatorB), modulatorDepth);
    return clampSym(c, 0x7FFF) >> 4;
}

// Twin: control_lanes::pulseWidthOfA and storePulseWidth, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
template <bool kPlain, typename ReachOfWidth = Reach>
inline float pulseWidthOfA(const Voice& v, const SourceValues& s, ReachOfWidth reach) {
    const uint32_t r = kPlain ? 0 : v.routing;
    int32_t w = v.pulseWidthA;
    if (!kPlain && reach.envelopes) w += mulQ31(envelopesAt(r, kWidthA, s.envelopeA, s.envelopeB), v.widthEnvDepth);
    if (!kPlain && reach.modulators)
        w += mulQ31(modulatorsAt(r, kWidthA, s.modulatorA << 15, s.modulatorB << 15), v.widthModDepth);
    return (w & 0x7FFFFFFF) * 4.656612873077393e-10f;
}

// Oscillator B's increment for oscillator A's.
template <bool kPlain, typename ReachOfDetune = Reach>
inline float incrementOfB(const Voice& v, const RateTables& tables, float incrementA, const SourceValues& s,
                          ReachOfDetune reach) {
    const int32_t k = kPlain ? 0 : pitchOffset(v.routing, kDetuneB, v.detuneEnvDepth, v.detuneModDepth, s, reach);
    const float base = v.oscBKeytrack ? incrementA : tables.middleCIncrement;
    const float detune = pitchRatio(tables, v.detuneIndex - 2080);
    // Without a detune offset the ratio is exactly 1 and one float product rounds like the extended one
    // (docs/numerics.md).
    return k == 0 ? detune * base : static_cast<float>(static_cast<long double>(pitchRatio(tables, k)) * detune * base);
}

inline float pulseWidthOfB(const Voice& v) { return v.pulseWidthB * 4.656612873077393e-10f; }

// The pulse widths, and oscillator B's increment once oscillator A's is set.
template <bool kPlain>
inline void setOscillatorInputs(Voice& v, const RateTables& tables, bool oscillatorBOn) {
    const SourceValues s = sourcesOf(v);
    v.oscA.pulseWidth = pulseWidthOfA<kPlain>(v, s, reachOf(v.routing, kWidthA));
    if (!oscillatorBOn) return;
    v.oscB.increment = incrementOfB<kPlain>(v, tables, v.oscA.increment, s, reachOf(v.routing, kDetuneB));
    v.oscB.pulseWidth = pulseWidthOfB(v);
}

// The mixer's noise input for the frame's noise value.
// Twin: control_lanes::noiseSignal, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
inline int32_t noiseSignal(const Voice& v, int16_t noise) {
    return mulQ31(static_cast<int32_t>(noise) << 10, v.noiseLevel);
}

// Oscillator A's increment for the frame at a pitch offset, after the glide's step.
inline float pitchIncrementAt(Voice& v, const RateTables& tables, int32_t offset) {
    const float ratio = pitchRatio(tables, offset);
    // The octave factor is a power of two, so these float products round once, like extended ones
    // (docs/numerics.md).
    if (!v.glideOn) return ratio * v.pitchTarget * v.octaveFactor;
    v.glideCurrent =
        static_cast<float>(v.glideCurrent + (static_cast<long double>(v.pitchTarget) - v.glideCurrent) * v.glideCoef);
    return ratio * v.octaveFactor * v.glideCurrent;
}

template <typename ReachOfPitch = Reach>
inline float pitchIncrement(Voice& v, const RateTables& tables, const SourceValues& s, ReachOfPitch reach) {
    return pitchIncrementAt(v, tables, pitchOffset(v.routing, kPitch, v.pitchEnvDepth, v.pitchModDepth, s, reach));
}

inline void setPitchIncrement(Voice& v, const RateTables& tables) {
    v.oscA.increment = pitchIncrement(v, tables, sourcesOf(v), reachOf(v.routing, kPitch));
}

// The oscillators' contribution added to the mixer signal s; B always runs before A. A caller that has set the
// oscillators' inputs for the frame passes kInputsSet.
template <int kWaveA, int kWaveB, bool kInputsSet>
inline int32_t mixOscillators(Voice& v, const RateTables& tables, int32_t s) {
    const bool oscillatorBOn = (kWaveB == kWaveAny ? v.oscB.waveform : kWaveB) != kWaveOff;
    if (!kInputsSet) setOscillatorInputs<false>(v, tables, oscillatorBOn);
    if (!oscillatorBOn) {
        return truncatedSample(v.oscA.tick<kWaveA>() * v.levelA + s);
    }
    if (v.ringMod) {
        // Oscillator B's level sets the amount of ring modulation; B is not heard on its own.
        const float u = v.levelB * 2.98023223876953125e-08f;
        const long double b = v.oscB.tick<kWaveB>();
        const long double a = v.oscA.tick<kWaveA>();
        return truncatedSample(v.levelA * a * (b * u + (1 - static_cast<long double>(u))) + s);
    }
    const float b = static_cast<float>(v.oscB.tick<kWaveB>() * v.levelB);
    const long double a = v.oscA.tick<kWaveA>() * v.levelA;
    return truncatedSample(a + b + s);
}

// A plain chain's oscillator inputs stay the same for the whole block, so they are set before its first frame.
template <int kWaveA, int kWaveB>
inline void preparePlainChain(Voice& v, const RateTables& tables) {
    // The octave factor is a power of two, so these float products round once, like extended ones
    // (docs/numerics.md).
    v.oscA.increment = pitchRatio(tables, 0) * v.pitchTarget * v.octaveFactor;
    const bool oscillatorBOn = (kWaveB == kWaveAny ? v.oscB.waveform : kWaveB) != kWaveOff;
    setOscillatorInputs<true>(v, tables, oscillatorBOn);
    if (kWaveA == kWavePulse && !oscillatorBOn) v.oscA.preparePulseTimes(v.levelA);
}

// The curve works on the signal minus a slow average that is added back afterwards. A caller that knows the
// curve, and for curve 0 whether it limits, passes them. Written over the value type, as filterStep is.
template <int kCurve = kVoiceMode, int kLimit = kVoiceMode, typename Stages, typename Value>
inline Value shape(Stages& v, Value s) {
    const auto depth = v.shaperDepth;
    const int curve = kCurve == kVoiceMode ? v.shaperMode & 3 : kCurve;
    bool limits;
    if constexpr (kLimit == kVoiceMode) limits = v.shaperLimit != 0;
    else limits = kLimit != 0;
    switch (curve) {
    case 0: {
        Value x = s - v.shaperDc;
        v.shaperDc += mulQ31(x, 0x1FFFFFF);
        if (limits) x = clampSym(x, v.shaperLimit);
        const Value g = mulQ31(0x3FFFFFF - onesAbs(x), depth) + 0x1FFFFFF - (depth >> 6);
        return (mulQ31(x, g) << 6) + v.shaperDc;
    }
    case 1: {
        const Value x = s - v.shaperDc;
        v.shaperDc += mulQ31(x, 0x1FFFFFF);
        const Value g = mulQ31(onesAbs(x), depth) + 0x1FFFFFF - (depth >> 6);
        return (mulQ31(x, g) << 6) + v.shaperDc;
    }
    default: {
        // Rectification around an offset that shrinks as the depth grows.
        const Value offset = (0x7FFFFFFF - depth) >> 6;
        Value r = s + offset + 1;
        r = curve == 2 ? zeroIfNegative(r) : onesAbs(r);
        const Value x = r - v.shaperDc - offset;
        v.shaperDc += mulQ31(x, 0x1FFFFF);
        return x;
    }
    }
}

// Whether an envelope sets the amplitude; otherwise the gate does, through a level of its own.
inline bool envelopeSetsAmplitude(const Voice& v) { return v.routing & envelopeBits(kAmplitude); }

// The amplitude for the level e of its envelope or gate.
// Twin: control_lanes::amplitudeAt, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
inline int32_t amplitudeAt(const Voice& v, int32_t e, const SourceValues& s) {
    const uint32_t r = v.routing;
    int32_t a = mulQ31(mulQ31(v.masterGain, v.outputLevel), e);
    if (r & modulatorBits(kAmplitude)) {
        const int32_t m = r & bit(kAmplitude, kModulatorA) ? s.modulatorA : s.modulatorB;
        a = mulQ31(a, mulQ31(m << 15, v.ampModDepth) + 0x7FFFFFFF - (v.ampModDepth >> 1));
    }
    return a;
}

// The level of the envelope that sets the amplitude, as amplitudeAt takes it.
inline int32_t amplitudeEnvelopeLevel(const Voice& v, const SourceValues& s) {
    return (v.routing & bit(kAmplitude, kEnvelopeA) ? s.envelopeA : s.envelopeB) << 1;
}

inline int32_t amplitude(Voice& v) {
    const SourceValues s = sourcesOf(v);
    if (envelopeSetsAmplitude(v)) return amplitudeAt(v, amplitudeEnvelopeLevel(v, s), s);
    const int32_t target = v.gate ? 0x7FFFFFFF : 0;
    v.gateLevel = v.gateLevel + mulQ31(target - v.gateLevel, v.gate ? 0x1FFFFFFF : 0x700000);
    return amplitudeAt(v, v.gateLevel, s);
}

// Whether the voice sits at the centre for the whole block.
inline bool pansCentre(const Voice& v) { return v.panPosition == 0x8000 && !(v.routing & modulatorBits(kPanning)); }

// The frame's pan position, 0 (left) to 0xFFFF.
// Twin: control_lanes::panPositionOf, bound by ControlLanes.EachLaneGivesTheFrameByFrameValue.
inline int32_t panPositionOf(const Voice& v, const SourceValues& s) {
    const uint32_t r = v.routing;
    if (r & bit(kPanning, kModulatorA)) return mulQ31(s.modulatorA, v.panModDepth) + 0x8000;
    if (r & bit(kPanning, kModulatorB)) return mulQ31(s.modulatorB, v.panModDepth) + 0x8000;
    return v.panPosition;
}

// Linear balance: each side keeps full gain up to the centre and falls to zero at the far side.
// Twin: full_chain::renderPannedFrames, bound by FullChainOutputs.MatchTheFrameByFrameStages.
inline void panAt(int32_t p, int32_t y, int32_t accumulator[2]) {
    auto gain = [](int64_t x) {
        const int64_t g = (x > 0 ? x : 0) << 15;
        return static_cast<int32_t>(g < 0x3FFFFFFF ? g : 0x3FFFFFFF);
    };
    accumulator[0] += mulQ31(2 * y, gain(0xFFFF - static_cast<int64_t>(p)));
    accumulator[1] += mulQ31(2 * y, gain(p));
}

template <bool kPlain>
inline void pan(const Voice& v, int32_t y, int32_t accumulator[2]) {
    if (kPlain || pansCentre(v)) {
        accumulator[0] += y;
        accumulator[1] += y;
        return;
    }
    panAt(panPositionOf(v, sourcesOf(v)), y, accumulator);
}

// Whether the voice's chain is the plain one for a whole block: no noise, glide, filters or shaping, the centre
// pan, and nothing routed to the pitch, the widths, the detune or the panning. No glide of a parameter may be
// pending either, since it could change one of them within the block.
inline bool isPlainChain(const Voice& v) {
    constexpr uint32_t kRouted = envelopeBits(kPitch) | modulatorBits(kPitch) | envelopeBits(kWidthA) |
                                 modulatorBits(kWidthA) | envelopeBits(kDetuneB) | modulatorBits(kDetuneB) |
                                 modulatorBits(kPanning);
    return !v.smoothing.head && v.noiseLevel == 0 && !v.glideOn && v.filterMode == kFilterNone && v.shaperDepth == 0 &&
           v.shaperMode == 0 && v.panPosition == 0x8000 && !(v.routing & kRouted);
}

}  // namespace voice_render

// Which modulators a frame ticks: a caller that advances an unread modulator over a whole stretch itself
// leaves it out.
enum TickedModulators : uint32_t {
    kTickNoModulator = 0,
    kTickModulatorA = 1,
    kTickModulatorB = 2,
    kTickModulators = 3
};

// One frame's step of the envelopes and modulators the voice reads.
inline void tickControlSources(Voice& v, uint32_t tickedModulators) {
    using namespace routing;
    const uint32_t r = v.routing;
    if (v.envA.active && (r & sourceBits(kEnvelopeA))) v.envA.tick();
    if (v.envB.active && (r & sourceBits(kEnvelopeB))) v.envB.tick();
    if (r) {
        if (tickedModulators & kTickModulatorA) v.modA.tick();
        if (tickedModulators & kTickModulatorB) v.modB.tick();
    }
}

// The envelope that sets the amplitude if it is all the voice's control stage ticks frame by frame, and so all
// that ends it.
inline Envelope* soleTickingEnvelope(Voice& v, uint32_t tickedModulators) {
    using namespace routing;
    const uint32_t r = v.routing;
    const bool fromA = r & bit(kAmplitude, kEnvelopeA);
    if (!v.active || !(fromA || (r & bit(kAmplitude, kEnvelopeB))) || (r && tickedModulators)) return nullptr;
    const Envelope& other = fromA ? v.envB : v.envA;
    if (other.active && (r & sourceBits(fromA ? kEnvelopeB : kEnvelopeA))) return nullptr;
    return fromA ? &v.envA : &v.envB;
}

// Modulators that a voice reads and whose outputs depend on their phase alone take them for a whole stretch of
// frames at once, in a loop of their own; the result says which. They are moved on after the stretch.
inline uint32_t peekModulators(const Voice& voice, uint32_t ticked, int32_t frames, int32_t* const outputs[2]) {
    if (!voice.routing) return kTickNoModulator;
    uint32_t peeked = kTickNoModulator;
    if ((ticked & kTickModulatorA) && voice.modA.canSkipTicks()) {
        voice.modA.peekTicks(outputs[0], frames);
        peeked |= kTickModulatorA;
    }
    if ((ticked & kTickModulatorB) && voice.modB.canSkipTicks()) {
        voice.modB.peekTicks(outputs[1], frames);
        peeked |= kTickModulatorB;
    }
    return peeked;
}

// One sample of each of kCount voices' signal chains, added to their left and right accumulators (2^25 is 1.0).
// The voices go through each stage side by side, so that the processor overlaps their independent chains;
// every voice's own operations keep their order. A caller that knows the waveforms for a whole block passes
// them to drop their dispatch, and kPlain when every voice's chain is the plain one; voices rendered together
// share them.
template <int kWaveA, int kWaveB, int kCount, bool kPlain = false>
inline void renderVoiceSamples(Voice* const voices[kCount], const RateTables& tables, const int16_t noise[kCount],
                               int32_t* const accumulators[kCount], const uint32_t tickedModulators[kCount]) {
    using namespace voice_render;
    for (int n = 0; n < kCount; ++n) tickControlSources(*voices[n], tickedModulators[n]);
    int32_t s[kCount];
    for (int n = 0; n < kCount; ++n) {
        Voice& v = *voices[n];
        s[n] = 0;
        if (kPlain) continue;
        s[n] = noiseSignal(v, noise[n]);
        setPitchIncrement(v, tables);
    }
    for (int n = 0; n < kCount; ++n) {
        Voice& v = *voices[n];
        const int waveA = kWaveA == kWaveAny ? v.oscA.waveform : kWaveA;
        const int waveB = kWaveB == kWaveAny ? v.oscB.waveform : kWaveB;
        if (waveA != kWaveOff || waveB != kWaveOff) s[n] = mixOscillators<kWaveA, kWaveB, kPlain>(v, tables, s[n]);
    }
    if (!kPlain) {
        for (int n = 0; n < kCount; ++n)
            if (voices[n]->filterMode != kFilterNone)
                s[n] = filterStep(*voices[n], s[n],
                                  tables.cutoffCoefficient[cutoffIndex(*voices[n], sourcesOf(*voices[n]),
                                                                       reachOf(voices[n]->routing, kCutoff))]);
        for (int n = 0; n < kCount; ++n)
            if (voices[n]->shaperDepth != 0) s[n] = shape(*voices[n], s[n]);
        for (int n = 0; n < kCount; ++n)
            if (voices[n]->shaperMode >> 2) s[n] = shaperFilterStep(*voices[n], s[n]);
    }
    for (int n = 0; n < kCount; ++n) pan<kPlain>(*voices[n], mulQ31(s[n], amplitude(*voices[n])), accumulators[n]);
}

// One sample of the voice's signal chain, added to the left and right accumulators (2^25 is 1.0).
template <int kWaveA = kWaveAny, int kWaveB = kWaveAny>
inline void renderVoiceSample(Voice& v, const RateTables& tables, int16_t noise, int32_t accumulator[2],
                              uint32_t tickedModulators = kTickModulators) {
    Voice* const voices[1] = {&v};
    int32_t* const accumulators[1] = {accumulator};
    renderVoiceSamples<kWaveA, kWaveB, 1>(voices, tables, &noise, accumulators, &tickedModulators);
}
