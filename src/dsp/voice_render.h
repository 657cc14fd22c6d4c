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

// The sum of the envelope levels, or of the modulator outputs, routed to destination d.
inline int32_t envelopesAt(uint32_t r, Destination d, int32_t a, int32_t b) {
    return (r & bit(d, kEnvelopeB) ? b : 0) + (r & bit(d, kEnvelopeA) ? a : 0);
}
inline int32_t modulatorsAt(uint32_t r, Destination d, int32_t a, int32_t b) {
    return (r & bit(d, kModulatorB) ? b : 0) + (r & bit(d, kModulatorA) ? a : 0);
}

// Offset of the pitch or of oscillator B's detune in 1/64 semitones, -2048 to 2047.
inline int32_t pitchOffset(uint32_t r, Destination d, int32_t envelopeDepth, int32_t modulatorDepth, const Voice& v) {
    if (!(r & (envelopeBits(d) | modulatorBits(d)))) return 0;
    int32_t c = 0;
    if (r & envelopeBits(d)) c = mulQ31(envelopesAt(r, d, v.envA.level >> 15, v.envB.level >> 15), envelopeDepth);
    if (r & modulatorBits(d)) c += mulQ31(modulatorsAt(r, d, v.modA.output, v.modB.output), modulatorDepth);
    return clampSym(c, 0x7FFF) >> 4;
}

template <bool kPlain>
inline float pulseWidthOfA(const Voice& v) {
    const uint32_t r = kPlain ? 0 : v.routing;
    int32_t w = v.pulseWidthA;
    if (r & envelopeBits(kWidthA)) w += mulQ31(envelopesAt(r, kWidthA, v.envA.level, v.envB.level), v.widthEnvDepth);
    if (r & modulatorBits(kWidthA))
        w += mulQ31(modulatorsAt(r, kWidthA, v.modA.output << 15, v.modB.output << 15), v.widthModDepth);
    return (w & 0x7FFFFFFF) * 4.656612873077393e-10f;
}

// The pulse widths, and oscillator B's increment once oscillator A's is set.
template <bool kPlain>
inline void setOscillatorInputs(Voice& v, const RateTables& tables, bool oscillatorBOn) {
    v.oscA.pulseWidth = pulseWidthOfA<kPlain>(v);
    if (!oscillatorBOn) return;
    const int32_t k = pitchOffset(kPlain ? 0 : v.routing, kDetuneB, v.detuneEnvDepth, v.detuneModDepth, v);
    const float base = v.oscBKeytrack ? v.oscA.increment : tables.middleCIncrement;
    const float detune = pitchRatio(tables, v.detuneIndex - 2080);
    // Without a detune offset the ratio is exactly 1 and one float product rounds like the extended one
    // (docs/numerics.md).
    v.oscB.increment =
        k == 0 ? detune * base : static_cast<float>(static_cast<long double>(pitchRatio(tables, k)) * detune * base);
    v.oscB.pulseWidth = v.pulseWidthB * 4.656612873077393e-10f;
}

// The oscillators' contribution added to the mixer signal s; B always runs before A.
template <int kWaveA, int kWaveB, bool kPlain>
inline int32_t mixOscillators(Voice& v, const RateTables& tables, int32_t s) {
    const bool oscillatorBOn = (kWaveB == kWaveAny ? v.oscB.waveform : kWaveB) != kWaveOff;
    if (!kPlain) setOscillatorInputs<false>(v, tables, oscillatorBOn);
    if (!oscillatorBOn) {
        return static_cast<int32_t>(v.oscA.tick<kWaveA>() * v.levelA + s);
    }
    if (v.ringMod) {
        // Oscillator B's level sets the amount of ring modulation; B is not heard on its own.
        const float u = v.levelB * 2.98023223876953125e-08f;
        const long double b = v.oscB.tick<kWaveB>();
        const long double a = v.oscA.tick<kWaveA>();
        return static_cast<int32_t>(v.levelA * a * (b * u + (1 - static_cast<long double>(u))) + s);
    }
    const float b = static_cast<float>(v.oscB.tick<kWaveB>() * v.levelB);
    const long double a = v.oscA.tick<kWaveA>() * v.levelA;
    return static_cast<int32_t>(a + b + s);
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

// The curve works on the signal minus a slow average that is added back afterwards.
inline int32_t shape(Voice& v, int32_t s) {
    const int32_t depth = v.shaperDepth;
    switch (v.shaperMode & 3) {
    case 0: {
        int32_t x = s - v.shaperDc;
        v.shaperDc += mulQ31(x, 0x1FFFFFF);
        if (v.shaperLimit != 0) x = clampSym(x, v.shaperLimit);
        const int32_t g = mulQ31(0x3FFFFFF - onesAbs(x), depth) + 0x1FFFFFF - (depth >> 6);
        return (mulQ31(x, g) << 6) + v.shaperDc;
    }
    case 1: {
        const int32_t x = s - v.shaperDc;
        v.shaperDc += mulQ31(x, 0x1FFFFFF);
        const int32_t g = mulQ31(onesAbs(x), depth) + 0x1FFFFFF - (depth >> 6);
        return (mulQ31(x, g) << 6) + v.shaperDc;
    }
    default: {
        // Rectification around an offset that shrinks as the depth grows.
        const int32_t offset = (0x7FFFFFFF - depth) >> 6;
        int32_t r = s + offset + 1;
        if ((v.shaperMode & 3) == 2) r = r < 0 ? 0 : r;
        else r = onesAbs(r);
        const int32_t x = r - v.shaperDc - offset;
        v.shaperDc += mulQ31(x, 0x1FFFFF);
        return x;
    }
    }
}

inline int32_t amplitude(Voice& v) {
    const uint32_t r = v.routing;
    int32_t a = mulQ31(v.masterGain, v.outputLevel);
    int32_t e;
    if (r & bit(kAmplitude, kEnvelopeA)) {
        e = v.envA.level << 1;
    } else if (r & bit(kAmplitude, kEnvelopeB)) {
        e = v.envB.level << 1;
    } else {
        const int32_t target = v.gate ? 0x7FFFFFFF : 0;
        v.gateLevel = v.gateLevel + mulQ31(target - v.gateLevel, v.gate ? 0x1FFFFFFF : 0x700000);
        e = v.gateLevel;
    }
    a = mulQ31(a, e);
    if (r & modulatorBits(kAmplitude)) {
        const int32_t m = r & bit(kAmplitude, kModulatorA) ? v.modA.output : v.modB.output;
        a = mulQ31(a, mulQ31(m << 15, v.ampModDepth) + 0x7FFFFFFF - (v.ampModDepth >> 1));
    }
    return a;
}

// Linear balance: each side keeps full gain up to the centre and falls to zero at the far side.
template <bool kPlain>
inline void pan(const Voice& v, int32_t y, int32_t accumulator[2]) {
    const uint32_t r = v.routing;
    if (kPlain || (v.panPosition == 0x8000 && !(r & modulatorBits(kPanning)))) {
        accumulator[0] += y;
        accumulator[1] += y;
        return;
    }
    int32_t p = v.panPosition;
    if (r & bit(kPanning, kModulatorA)) p = mulQ31(v.modA.output, v.panModDepth) + 0x8000;
    else if (r & bit(kPanning, kModulatorB)) p = mulQ31(v.modB.output, v.panModDepth) + 0x8000;
    auto gain = [](int64_t x) {
        const int64_t g = (x > 0 ? x : 0) << 15;
        return static_cast<int32_t>(g < 0x3FFFFFFF ? g : 0x3FFFFFFF);
    };
    accumulator[0] += mulQ31(2 * y, gain(0xFFFF - static_cast<int64_t>(p)));
    accumulator[1] += mulQ31(2 * y, gain(p));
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
        s[n] = mulQ31(static_cast<int32_t>(noise[n]) << 10, v.noiseLevel);
        const float ratio = pitchRatio(tables, pitchOffset(v.routing, kPitch, v.pitchEnvDepth, v.pitchModDepth, v));
        // The octave factor is a power of two, so these float products round once, like extended ones
        // (docs/numerics.md).
        if (v.glideOn) {
            v.glideCurrent = static_cast<float>(
                v.glideCurrent + (static_cast<long double>(v.pitchTarget) - v.glideCurrent) * v.glideCoef);
            v.oscA.increment = ratio * v.octaveFactor * v.glideCurrent;
        } else {
            v.oscA.increment = ratio * v.pitchTarget * v.octaveFactor;
        }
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
                s[n] = filterStep(*voices[n], s[n], tables.cutoffCoefficient[cutoffIndex(*voices[n])]);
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
