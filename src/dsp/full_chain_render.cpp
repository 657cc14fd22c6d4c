#include "dsp/full_chain_render.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "dsp/control_lanes.h"

namespace full_chain {
namespace {

// The source values of a stretch's frames, a row per source.
struct SourceFrames {
    int32_t envelopeA[kStretch], envelopeB[kStretch], modulatorA[kStretch], modulatorB[kStretch];

    SourceValues at(int32_t i) const { return {envelopeA[i], envelopeB[i], modulatorA[i], modulatorB[i]}; }
    void record(int32_t i, const SourceValues& s) {
        envelopeA[i] = s.envelopeA, envelopeB[i] = s.envelopeB, modulatorA[i] = s.modulatorA,
        modulatorB[i] = s.modulatorB;
    }
};

// A voice's control sources over a stretch: the modulators it peeks, straight into their rows, and the envelope
// that sets the amplitude, if one does, a stretch at a time. The frames it sounds then known, the other envelope,
// if it ticks too, and the modulators not peeked tick their stretches over those frames: each source reads nothing
// but itself and the frames' noise. The rows of sources that stay as they are are filled at the start.
struct SourceTicks {
    uint32_t peeked, stepped;
    Envelope* sole;
    Envelope* companion;

    void start(Voice& v, uint32_t ticked, int32_t wanted, SourceFrames& f) {
        using namespace routing;
        int32_t* const outputs[2] = {f.modulatorA, f.modulatorB};
        peeked = peekModulators(v, ticked, wanted, outputs);
        const uint32_t r = v.routing;
        const bool fromA = r & bit(kAmplitude, kEnvelopeA);
        sole = !v.active || !(fromA || (r & bit(kAmplitude, kEnvelopeB))) ? nullptr : fromA ? &v.envA : &v.envB;
        companion = nullptr;
        stepped = kTickNoModulator;
        if (!sole) return;
        Envelope& other = fromA ? v.envB : v.envA;
        if (other.active && (r & sourceBits(fromA ? kEnvelopeB : kEnvelopeA))) companion = &other;
        stepped = ticked & ~peeked;
        const SourceValues held = sourcesOf(v);
        auto fill = [wanted](int32_t* row, int32_t value) {
            for (int32_t i = 0; i < wanted; ++i) row[i] = value;
        };
        if (sole != &v.envA && companion != &v.envA) fill(f.envelopeA, held.envelopeA);
        if (sole != &v.envB && companion != &v.envB) fill(f.envelopeB, held.envelopeB);
        if (!((peeked | stepped) & kTickModulatorA)) fill(f.modulatorA, held.modulatorA);
        if (!((peeked | stepped) & kTickModulatorB)) fill(f.modulatorB, held.modulatorB);
    }

    // The modulators stepped over the frames the voice sounded.
    void stepModulators(Voice& v, const int16_t* noise, int32_t count, SourceFrames& f) const {
        if (stepped & kTickModulatorA) v.modA.tickStretch(noise, f.modulatorA, count);
        if (stepped & kTickModulatorB) v.modB.tickStretch(noise, f.modulatorB, count);
    }

    // Where a companion's ticks go; once it finishes its row holds its level.
    static int32_t* companionRow(const Voice& v, const Envelope& companion, SourceFrames& f) {
        return &companion == &v.envA ? f.envelopeA : f.envelopeB;
    }

    // Where a sole envelope's ticks go, from frame `from` on.
    static auto recorder(const Voice& v, const Envelope& sole, SourceFrames& f, int32_t from) {
        return
            [row = (&sole == &v.envA ? f.envelopeA : f.envelopeB) + from](int32_t i, int32_t level) { row[i] = level; };
    }

    // Frame by frame, for any other voice.
    int32_t tickFrames(Voice& v, const int16_t* noise, int32_t wanted, uint32_t ticked, SourceFrames& f,
                       int32_t* __restrict amplitudes) const {
        int32_t count = 0;
        for (; count < wanted && isVoiceSounding(v); ++count) {
            if (peeked & kTickModulatorA) v.modA.output = f.modulatorA[count];
            if (peeked & kTickModulatorB) v.modB.output = f.modulatorB[count];
            v.frameNoise = noise[count];
            tickControlSources(v, ticked & ~peeked);
            f.record(count, sourcesOf(v));
            if (!voice_render::envelopeSetsAmplitude(v)) amplitudes[count] = voice_render::amplitude(v);
        }
        return count;
    }

    void finish(Voice& v, const int16_t* noise, int32_t count, int32_t wanted) const {
        if (sole) {
            if (count > 0) v.frameNoise = noise[count - 1];
            if (count < wanted) isVoiceSounding(v);
        }
        if (peeked & kTickModulatorA) v.modA.skipTicks(static_cast<uint32_t>(count));
        if (peeked & kTickModulatorB) v.modB.skipTicks(static_cast<uint32_t>(count));
    }
};

// The envelopes of voices whose sources are all envelopes (and modulators ticked apart), side by side while they
// are all settled, up to the tick that finishes one; returns the ticks made. Either every voice has a companion
// or none has.
template <int kCount>
int32_t tickSettledEnvelopes(Voice* const voices[kCount], const SourceTicks* ticks, int32_t wanted,
                             SourceFrames* sources) {
    const bool companions = ticks[0].companion;
    Envelope* envelopes[2 * kCount];
    int32_t* rows[2 * kCount];
    for (int n = 0; n < kCount; ++n) {
        const Voice& v = *voices[n];
        const SourceTicks& t = ticks[n];
        if (!t.sole || (t.companion != nullptr) != companions) return 0;
        envelopes[n] = t.sole;
        rows[n] = t.sole == &v.envA ? sources[n].envelopeA : sources[n].envelopeB;
        if (!companions) continue;
        envelopes[kCount + n] = t.companion;
        rows[kCount + n] = SourceTicks::companionRow(v, *t.companion, sources[n]);
    }
    return companions ? Envelope::tickSettledSideBySide<2 * kCount>(envelopes, wanted, rows)
                      : Envelope::tickSettledSideBySide<kCount>(envelopes, wanted, rows);
}

// The control sources' ticks of up to wanted frames of each voice, until it falls silent: each frame's source
// values, and the amplitudes where the gate sets them, since its level is a source of its own. counts[n] says how
// many frames voice n sounded. Sole envelopes tick a stretch at a time, two side by side where they can.
template <int kCount>
[[gnu::noinline]] void tickSources(Voice* const voices[kCount], const int16_t* const noise[kCount], int32_t wanted,
                                   const uint32_t ticked[kCount], SourceFrames* sources, ControlFrames* controls,
                                   int32_t counts[kCount]) {
    SourceTicks ticks[kCount];
    for (int n = 0; n < kCount; ++n) ticks[n].start(*voices[n], ticked[n], wanted, sources[n]);
    // Where every voice's envelopes have settled, they all tick side by side first, up to the tick that finishes
    // one of them; from there on two at a time.
    const int32_t together = tickSettledEnvelopes<kCount>(voices, ticks, wanted, sources);
    int n = 0;
    for (; n + 1 < kCount && ticks[n].sole && ticks[n + 1].sole; n += 2) {
        Envelope::tickWhileActive(*ticks[n].sole, *ticks[n + 1].sole, wanted - together,
                                  SourceTicks::recorder(*voices[n], *ticks[n].sole, sources[n], together),
                                  SourceTicks::recorder(*voices[n + 1], *ticks[n + 1].sole, sources[n + 1], together),
                                  counts + n);
        counts[n] += together, counts[n + 1] += together;
    }
    for (; n < kCount; ++n)
        counts[n] =
            ticks[n].sole
                ? together +
                      ticks[n].sole->tickWhileActive(
                          wanted - together, SourceTicks::recorder(*voices[n], *ticks[n].sole, sources[n], together))
                : ticks[n].tickFrames(*voices[n], noise[n], wanted, ticked[n], sources[n], controls[n].amplitude);
    // The companions over the frames their voices sounded, two side by side where they can.
    auto tickCompanions = [&](int n, int32_t made[2], int k) {
        int32_t* const rows[2] = {
            SourceTicks::companionRow(*voices[n], *ticks[n].companion, sources[n]) + together,
            k == 2 ? SourceTicks::companionRow(*voices[n + 1], *ticks[n + 1].companion, sources[n + 1]) + together
                   : nullptr};
        auto recordIn = [](int32_t* row) { return [row](int32_t i, int32_t level) { row[i] = level; }; };
        if (k == 2)
            Envelope::tickWhileActive(*ticks[n].companion, *ticks[n + 1].companion, counts[n] - together,
                                      recordIn(rows[0]), recordIn(rows[1]), made);
        else made[0] = ticks[n].companion->tickWhileActive(counts[n] - together, recordIn(rows[0]));
        for (int j = 0; j < k; ++j)
            for (int32_t i = made[j]; i < counts[n + j] - together; ++i) rows[j][i] = ticks[n + j].companion->level;
    };
    for (n = 0; n < kCount; ++n) {
        if (!ticks[n].companion) continue;
        int32_t made[2];
        const bool paired = n + 1 < kCount && ticks[n + 1].companion && counts[n + 1] == counts[n];
        tickCompanions(n, made, paired ? 2 : 1);
        n += paired;
    }
    for (n = 0; n < kCount; ++n) ticks[n].stepModulators(*voices[n], noise[n], counts[n], sources[n]);
    for (n = 0; n < kCount; ++n) ticks[n].finish(*voices[n], noise[n], counts[n], wanted);
}

// The rest of the control stage of a voice's count sounding frames: what the signal stages read, taken from the
// frames' source values, each quantity in a loop of its own, as a frame of the frame-by-frame render takes it.
// The integer parts run four frames at a time.
void renderControls(Voice& v, const RateTables& tables, const int16_t* noise, int32_t count,
                    const SourceFrames& __restrict sources, ControlFrames& __restrict c) {
    using namespace voice_render;
    using control_lanes::fillRow;
    const control_lanes::SourceRows rows{sources.envelopeA, sources.envelopeB, sources.modulatorA, sources.modulatorB};
    // Without noise every product by its level is 0.
    if (v.noiseLevel == 0) std::fill_n(c.noise, count, 0);
    else
        fillRow(
            c.noise, count, [&](int32_t i) { return control_lanes::noiseSignal(v, noise + i); },
            [&](int32_t i) { return noiseSignal(v, noise[i]); });
    const uint32_t r = v.routing;
    // With nothing routed to it and no glide, a quantity holds for the stretch: it is worked out once.
    bool steadyPitch = false;
    routedTo(r, kPitch, [&](auto reach) {
        using Reach = decltype(reach);
        if constexpr (!Reach::envelopes && !Reach::modulators) {
            if (!v.glideOn) {
                const float increment = pitchIncrementAt(v, tables, 0);
                for (int32_t i = 0; i < count; ++i) c.incrementA[i] = increment;
                steadyPitch = true;
                return;
            }
        }
        int32_t offsets[kStretch];
        fillRow(
            offsets, count,
            [&](int32_t i) {
                return control_lanes::pitchOffset(r, kPitch, v.pitchEnvDepth, v.pitchModDepth, rows, i, reach);
            },
            [&](int32_t i) { return pitchOffset(r, kPitch, v.pitchEnvDepth, v.pitchModDepth, sources.at(i), reach); });
        for (int32_t i = 0; i < count; ++i) c.incrementA[i] = pitchIncrementAt(v, tables, offsets[i]);
    });
    const bool oscillatorBOn = v.oscB.waveform != kWaveOff;
    // Oscillators that are both off take no inputs, and B takes none while it is off.
    if (v.oscA.waveform != kWaveOff || oscillatorBOn) {
        routedTo(r, kWidthA, [&](auto reach) {
            int32_t i = 0;
            for (; i + 4 <= count; i += 4)
                control_lanes::storePulseWidth(c.pulseWidthA + i, control_lanes::pulseWidthOfA(v, rows, i, reach));
            for (; i < count; ++i) c.pulseWidthA[i] = pulseWidthOfA<false>(v, sources.at(i), reach);
        });
    } else {
        for (int32_t i = 0; i < count; ++i) c.pulseWidthA[i] = v.oscA.pulseWidth;
    }
    if (v.oscA.waveform == kWavePulse)
        for (int32_t i = 0; i < count; ++i)
            c.squeezedWidthA[i] = Oscillator::squeezedPulseWidth(c.incrementA[i], c.pulseWidthA[i]);
    if (oscillatorBOn) {
        routedTo(r, kDetuneB, [&](auto reach) {
            using Reach = decltype(reach);
            if constexpr (!Reach::envelopes && !Reach::modulators) {
                if (count > 0 && (steadyPitch || !v.oscBKeytrack)) {
                    const float increment = incrementOfB<false>(v, tables, c.incrementA[0], sources.at(0), reach);
                    for (int32_t i = 0; i < count; ++i) c.incrementB[i] = increment;
                    return;
                }
            }
            for (int32_t i = 0; i < count; ++i)
                c.incrementB[i] = incrementOfB<false>(v, tables, c.incrementA[i], sources.at(i), reach);
        });
    } else {
        for (int32_t i = 0; i < count; ++i) c.incrementB[i] = v.oscB.increment;
    }
    const float widthB = oscillatorBOn ? pulseWidthOfB(v) : v.oscB.pulseWidth;
    for (int32_t i = 0; i < count; ++i) c.pulseWidthB[i] = widthB;
    if (v.filterMode != kFilterNone)
        routedTo(r, kCutoff, [&](auto reach) {
            using Reach = decltype(reach);
            if constexpr (!Reach::envelopes && !Reach::modulators) {
                if (!v.glideOn) {
                    std::fill_n(c.cutoffCoefficient, count, tables.cutoffCoefficient[cutoffTableIndex(keyedCutoff(v))]);
                    return;
                }
            }
            int32_t* const modulation = c.cutoffCoefficient;
            fillRow(
                modulation, count, [&](int32_t i) { return control_lanes::cutoffModulation(v, rows, i, reach); },
                [&](int32_t i) { return cutoffModulation(v, sources.at(i), reach); });
            // The key glide steps frame by frame; without it the keyed cutoff holds for the stretch.
            if (v.glideOn) {
                for (int32_t i = 0; i < count; ++i) {
                    const int32_t keyed = keyedCutoff(v);
                    modulation[i] = cutoffTableIndex(keyed + modulation[i]);
                }
            } else {
                const int32_t keyed = keyedCutoff(v);
                fillRow(
                    modulation, count,
                    [&](int32_t i) {
                        return control_lanes::cutoffTableIndex(
                            lanes::add(lanes::splat(keyed), control_lanes::load(modulation + i)));
                    },
                    [&](int32_t i) { return cutoffTableIndex(keyed + modulation[i]); });
            }
            for (int32_t i = 0; i < count; ++i) c.cutoffCoefficient[i] = tables.cutoffCoefficient[modulation[i]];
        });
    if (envelopeSetsAmplitude(v))
        fillRow(
            c.amplitude, count, [&](int32_t i) { return control_lanes::amplitudeAt(v, rows, i); },
            [&](int32_t i) { return amplitudeAt(v, amplitudeEnvelopeLevel(v, sources.at(i)), sources.at(i)); });
    if (!pansCentre(v))
        fillRow(
            c.panPosition, count, [&](int32_t i) { return control_lanes::panPositionOf(v, rows, i); },
            [&](int32_t i) { return panPositionOf(v, sources.at(i)); });
}

// Whether a voice's oscillators can run one after the other over a stretch: A reads nothing of B (B reads A's
// `wrapped`, of the frame before, since B ticks first). Ring modulation only mixes their outputs.
inline bool ticksApart(const Voice& v) {
    return !v.oscA.syncSource && (!v.oscB.syncSource || v.oscB.syncSource == &v.oscA.wrapped);
}

// Oscillator A's products over frames from..to, and after each frame the `wrapped` flag B's sync reads.
template <int kWave>
void renderOscillatorA(Voice& v, const int16_t* noise, const ControlFrames& c, long double* a, bool* wrapped,
                       int32_t from, int32_t to) {
    if (kWave == kWavePulse) {
        v.oscA.renderPulseProducts(c.incrementA + from, c.pulseWidthA + from, c.squeezedWidthA + from, v.levelA, a,
                                   wrapped, to - from);
        return;
    }
    if (kWave == kWaveRamp) {
        v.oscA.renderRampTimes(c.incrementA + from, nullptr, v.levelA, a, wrapped, to - from);
        if (to > from) v.oscA.pulseWidth = c.pulseWidthA[to - 1];
        return;
    }
    if (kWave == kWaveTriangle || kWave == kWaveSine) {
        v.oscA.renderIntegratorTimes<kWave>(c.incrementA + from, c.pulseWidthA + from, nullptr, v.levelA, a, wrapped,
                                            to - from);
        return;
    }
    for (int32_t i = from; i < to; ++i) {
        v.oscA.increment = c.incrementA[i];
        v.oscA.pulseWidth = c.pulseWidthA[i];
        // The staircase reads the frame's noise.
        if (kWave == kWaveStaircase) v.frameNoise = noise[i];
        a[i - from] = v.oscA.tick<kWave>() * v.levelA;
        wrapped[i - from] = v.oscA.wrapped;
    }
}

// Oscillator B's products by gain over frames from..to, each frame given A's flag of the frame before,
// wrappedA[i - from]: rounded to float, as the plain mix takes them, or extended by 1, which is B's tick itself, as
// ring modulation takes it.
template <int kWave, typename Product>
void renderOscillatorB(Voice& v, const int16_t* noise, const ControlFrames& c, const bool* wrappedA, Product* b,
                       float gain, int32_t from, int32_t to) {
    const bool* const source = v.oscB.syncSource;
    const bool synced = source != nullptr;
    if (kWave == kWaveRamp) {
        v.oscB.renderRampTimes(c.incrementB + from, synced ? wrappedA : nullptr, gain, b, nullptr, to - from);
        if (to > from) v.oscB.pulseWidth = c.pulseWidthB[to - 1];
        return;
    }
    if (kWave == kWaveTriangle || kWave == kWaveSine) {
        v.oscB.renderIntegratorTimes<kWave>(c.incrementB + from, c.pulseWidthB + from, synced ? wrappedA : nullptr,
                                            gain, b, nullptr, to - from);
        return;
    }
    for (int32_t i = from; i < to; ++i) {
        v.oscB.increment = c.incrementB[i];
        v.oscB.pulseWidth = c.pulseWidthB[i];
        if (kWave == kWaveStaircase) v.frameNoise = noise[i];
        if (synced) v.oscB.syncSource = &wrappedA[i - from];
        b[i - from] = static_cast<Product>(v.oscB.tick<kWave>() * gain);
    }
    v.oscB.syncSource = source;
}

// The kCount voices' oscillators frame by frame, side by side, for the voices marked framewise.
template <int kWaveA, int kWaveB, int kCount>
void renderOscillatorsFramewise(Voice* const voices[kCount], const RateTables& tables,
                                const int16_t* const noise[kCount], const ControlFrames* const controls[kCount],
                                int32_t* const signal[kCount], const bool framewise[kCount], int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
#pragma GCC unroll 4
        for (int n = 0; n < kCount; ++n) {
            if (!framewise[n]) continue;
            Voice& v = *voices[n];
            const ControlFrames& c = *controls[n];
            v.oscA.increment = c.incrementA[i];
            v.oscA.pulseWidth = c.pulseWidthA[i];
            v.oscB.increment = c.incrementB[i];
            v.oscB.pulseWidth = c.pulseWidthB[i];
            v.frameNoise = noise[n][i];
            signal[n][i] = voice_render::mixOscillators<kWaveA, kWaveB, true>(v, tables, c.noise[i]);
        }
    }
}

// The renderers above for each waveform, or pair of waveforms indexed by A times kWaveCount plus B. Only the
// frame-by-frame mix needs the pair: apart, each oscillator's loop knows its own waveform alone.
template <std::size_t... kWaves>
constexpr auto oscillatorARenderers(std::index_sequence<kWaves...>) {
    return std::array{&renderOscillatorA<static_cast<int>(kWaves)>...};
}
template <typename Product, std::size_t... kWaves>
constexpr auto oscillatorBRenderers(std::index_sequence<kWaves...>) {
    return std::array{&renderOscillatorB<static_cast<int>(kWaves), Product>...};
}
template <int kCount, std::size_t... kPairs>
constexpr auto framewiseRenderers(std::index_sequence<kPairs...>) {
    return std::array{&renderOscillatorsFramewise<static_cast<int>(kPairs / kWaveCount),
                                                  static_cast<int>(kPairs % kWaveCount), kCount>...};
}
constexpr auto kOscillatorARenderers = oscillatorARenderers(std::make_index_sequence<kWaveCount>());
constexpr auto kOscillatorBRenderers = oscillatorBRenderers<float>(std::make_index_sequence<kWaveCount>());
constexpr auto kRingOscillatorBRenderers = oscillatorBRenderers<long double>(std::make_index_sequence<kWaveCount>());
template <int kCount>
constexpr auto kFramewiseRenderers = framewiseRenderers<kCount>(std::make_index_sequence<kWaveCount * kWaveCount>());

// The oscillator stage of frames from..to of a voice whose oscillators tick apart: A over the whole stretch, then
// B; then the mixer's sums, each as the frame-by-frame mix takes it.
void renderOscillatorsApart(Voice& v, const int16_t* noise, const ControlFrames& c, int32_t* signal, int32_t from,
                            int32_t to) {
    long double a[kStretch];
    bool wrappedA[kStretch + 1];
    wrappedA[0] = v.oscA.wrapped;
    kOscillatorARenderers[v.oscA.waveform](v, noise, c, a, wrappedA + 1, from, to);
    if (v.oscB.waveform == kWaveOff) {
        for (int32_t i = from; i < to; ++i) signal[i] = truncatedSample(a[i - from] + c.noise[i]);
        return;
    }
    if (v.ringMod) {
        // Oscillator B's level sets the amount of ring modulation, as in voice_render::mixOscillators.
        long double b[kStretch];
        kRingOscillatorBRenderers[v.oscB.waveform](v, noise, c, wrappedA, b, 1.0f, from, to);
        const float u = v.levelB * 2.98023223876953125e-08f;
        for (int32_t i = from; i < to; ++i)
            signal[i] =
                truncatedSample(a[i - from] * (b[i - from] * u + (1 - static_cast<long double>(u))) + c.noise[i]);
        return;
    }
    float b[kStretch];
    kOscillatorBRenderers[v.oscB.waveform](v, noise, c, wrappedA, b, v.levelB, from, to);
    for (int32_t i = from; i < to; ++i) signal[i] = truncatedSample(a[i - from] + b[i - from] + c.noise[i]);
}

// The oscillator stage of frames from..to of kCount voices with the same waveforms: the mixer's signal. Voices
// whose oscillators cannot tick apart go side by side, frame by frame.
template <int kCount>
[[gnu::noinline]] void renderOscillators(Voice* const voices[kCount], const RateTables& tables,
                                         const int16_t* const noise[kCount],
                                         const ControlFrames* const controls[kCount], int32_t* const signal[kCount],
                                         int32_t from, int32_t to) {
    bool framewise[kCount];
    bool anyFramewise = false;
    for (int n = 0; n < kCount; ++n) {
        Voice& v = *voices[n];
        const bool oscillatorsOn = v.oscA.waveform != kWaveOff || v.oscB.waveform != kWaveOff;
        framewise[n] = oscillatorsOn && !ticksApart(v);
        anyFramewise = anyFramewise || framewise[n];
        if (!oscillatorsOn) {
            for (int32_t i = from; i < to; ++i) signal[n][i] = controls[n]->noise[i];
        } else if (!framewise[n]) {
            renderOscillatorsApart(v, noise[n], *controls[n], signal[n], from, to);
        }
    }
    if (!anyFramewise) return;
    const Voice& first = *voices[0];
    kFramewiseRenderers<kCount>[first.oscA.waveform * kWaveCount + first.oscB.waveform](voices, tables, noise, controls,
                                                                                        signal, framewise, from, to);
}

}  // namespace
}  // namespace full_chain

namespace full_chain {
namespace {

// The control and oscillator stages of kCount voices over up to `frames` frames: each voice's signal over the
// frames it sounds, rendered[n].
template <int kCount>
[[gnu::noinline]] void renderSignals(Voice* const voices[kCount], const RateTables& tables,
                                     const int16_t* const noise[kCount], int32_t frames,
                                     const uint32_t tickedModulators[kCount], ControlFrames* controlFrames,
                                     int32_t (*signalFrames)[kStretch], int32_t rendered[kCount]) {
    const ControlFrames* controls[kCount];
    int32_t* signal[kCount];
    SourceFrames sources[kCount];
    tickSources<kCount>(voices, noise, frames, tickedModulators, sources, controlFrames, rendered);
    int32_t together = frames;
    for (int n = 0; n < kCount; ++n) {
        controls[n] = &controlFrames[n];
        signal[n] = signalFrames[n];
        renderControls(*voices[n], tables, noise[n], rendered[n], sources[n], controlFrames[n]);
        together = rendered[n] < together ? rendered[n] : together;
    }
    // The oscillators run two voices side by side even where the outputs take four.
    constexpr int kOscillatorVoices = kCount % 2 == 0 ? 2 : kCount;
    for (int first = 0; first < kCount; first += kOscillatorVoices)
        renderOscillators<kOscillatorVoices>(voices + first, tables, noise + first, controls + first, signal + first, 0,
                                             together);
    // The voices that sound longer finish alone.
    for (int n = 0; n < kCount; ++n)
        if (rendered[n] > together)
            renderOscillators<1>(voices + n, tables, noise + n, controls + n, signal + n, together, rendered[n]);
}

// The output stages of kCount voices' signals, over the frames each sounded, and the noise each takes next.
template <int kCount>
void finishOutputs(Voice* const voices[kCount], const int16_t* const noise[kCount], const OutputControls* controls,
                   int32_t (*signal)[kStretch], int32_t (*const output[kCount])[2], const int32_t rendered[kCount]) {
    int32_t together = rendered[0];
    for (int n = 1; n < kCount; ++n) together = rendered[n] < together ? rendered[n] : together;
    renderOutputs<kCount>(voices, controls, signal, output, 0, together);
    for (int n = 0; n < kCount; ++n)
        if (rendered[n] > together)
            renderOutputs<1>(voices + n, controls + n, signal + n, output + n, together, rendered[n]);
    for (int n = 0; n < kCount; ++n)
        if (rendered[n] > 0) voices[n]->frameNoise = noise[n][rendered[n] - 1];
}

// The rows of a voice's control frames that its output stage reads, kept while the control frames take the
// next voices.
struct KeptOutputControls {
    int32_t cutoffCoefficient[kStretch], amplitude[kStretch], panPosition[kStretch];

    OutputControls keep(const ControlFrames& c, int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            cutoffCoefficient[i] = c.cutoffCoefficient[i];
            amplitude[i] = c.amplitude[i];
            panPosition[i] = c.panPosition[i];
        }
        return {cutoffCoefficient, amplitude, panPosition};
    }
};

// Eight voices whose output stages take the eight lanes: the control and oscillator stages of each four in the
// same control frames, then the output stage of all eight. Only what that stage reads of the first four is kept,
// so the eight take little more of the stack than four.
[[gnu::noinline]] void renderEightFullFrames(Voice* const voices[8], const RateTables& tables,
                                             const int16_t* const noise[8], int32_t (*const output[8])[2],
                                             int32_t frames, const uint32_t tickedModulators[8], int32_t rendered[8]) {
    ControlFrames controlFrames[4];
    int32_t signalFrames[8][kStretch];
    KeptOutputControls kept[4];
    OutputControls controls[8];
    renderSignals<4>(voices, tables, noise, frames, tickedModulators, controlFrames, signalFrames, rendered);
    for (int n = 0; n < 4; ++n) controls[n] = kept[n].keep(controlFrames[n], rendered[n]);
    renderSignals<4>(voices + 4, tables, noise + 4, frames, tickedModulators + 4, controlFrames, signalFrames + 4,
                     rendered + 4);
    for (int n = 0; n < 4; ++n) controls[4 + n] = OutputControls::of(controlFrames[n]);
    finishOutputs<8>(voices, noise, controls, signalFrames, output, rendered);
}

}  // namespace
}  // namespace full_chain

namespace full_chain {

bool fitEightLanes(Voice* const voices[8]) {
#if BRELVOX_EIGHT_LANES
    const Voice& first = *voices[0];
    // Where no stage runs, the lanes would gain nothing.
    if (!__builtin_cpu_supports("avx2") || LanePlan::indexOf(first) == LanePlan::kNoStage) return false;
    for (int n = 1; n < 8; ++n) {
        const Voice& v = *voices[n];
        if (v.filterMode != first.filterMode || v.shaperMode != first.shaperMode ||
            (v.shaperDepth != 0) != (first.shaperDepth != 0) || (v.shaperLimit != 0) != (first.shaperLimit != 0))
            return false;
    }
    return true;
#else
    (void)voices;
    return false;
#endif
}

}  // namespace full_chain

template <int kCount>
void renderFullFrames(Voice* const voices[kCount], const RateTables& tables, const int16_t* const noise[kCount],
                      int32_t (*const output[kCount])[2], int32_t frames, const uint32_t tickedModulators[kCount],
                      int32_t rendered[kCount]) {
    using namespace full_chain;
    if constexpr (kCount == 8) {
        if (fitEightLanes(voices)) {
            renderEightFullFrames(voices, tables, noise, output, frames, tickedModulators, rendered);
        } else {
            renderFullFrames<4>(voices, tables, noise, output, frames, tickedModulators, rendered);
            renderFullFrames<4>(voices + 4, tables, noise + 4, output + 4, frames, tickedModulators + 4, rendered + 4);
        }
    } else {
        ControlFrames controlFrames[kCount];
        int32_t signalFrames[kCount][kStretch];
        OutputControls controls[kCount];
        renderSignals<kCount>(voices, tables, noise, frames, tickedModulators, controlFrames, signalFrames, rendered);
        for (int n = 0; n < kCount; ++n) controls[n] = OutputControls::of(controlFrames[n]);
        finishOutputs<kCount>(voices, noise, controls, signalFrames, output, rendered);
    }
}

template void renderFullFrames<1>(Voice* const[1], const RateTables&, const int16_t* const[1], int32_t (*const[1])[2],
                                  int32_t, const uint32_t[1], int32_t[1]);
template void renderFullFrames<2>(Voice* const[2], const RateTables&, const int16_t* const[2], int32_t (*const[2])[2],
                                  int32_t, const uint32_t[2], int32_t[2]);
template void renderFullFrames<4>(Voice* const[4], const RateTables&, const int16_t* const[4], int32_t (*const[4])[2],
                                  int32_t, const uint32_t[4], int32_t[4]);
template void renderFullFrames<8>(Voice* const[8], const RateTables&, const int16_t* const[8], int32_t (*const[8])[2],
                                  int32_t, const uint32_t[8], int32_t[8]);
