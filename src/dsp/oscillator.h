#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/blep_table.h"
#include "dsp/fixed_point.h"

enum Waveform : int8_t { kWaveOff, kWavePulse, kWaveRamp, kWaveTriangle, kWaveSine, kWaveStaircase };
constexpr int kWaveCount = 6;
constexpr int kWaveAny = -1;

// A band-limited oscillator: hard edges are softened by step corrections queued for the coming samples.
struct Oscillator {
    static constexpr int kQueueLength = 25;
    static constexpr int kTableStep = 5;   // table entries per output sample
    static constexpr int kTableEnd = 127;  // last table entry a tap may start from
    static constexpr float kMaxIncrement = 0.4f;

    // Correction queue.
    float queue[kQueueLength];
    int32_t queuePos;
    int32_t queueLength;
    const CubicSegment* table;
    float tableStride;
    float sampleRate;
    // Waveform state.
    float phase;
    float edge;
    float integrator;
    int32_t pending;
    // Inputs written by the voice.
    float increment;
    float pulseWidth;
    const int16_t* noise;
    int8_t waveform;
    // Sync.
    bool wrapped;
    const bool* syncSource;
    // Squeezed pulse width of the last increment and width (they rarely change between samples).
    float squeezedFor[2] = {-1, -1};
    float squeezedWidth = 0;
    // The pulse's two flat levels times a gain, truncated, and the squeezed width and gain they are for.
    float flatFor[2] = {NAN, NAN};
    int32_t flatLow = 0, flatHigh = 0;
    double flatLowDouble = 0, flatHighDouble = 0, flatGainDouble = 0;
    bool flatsExactInDouble = false;

    Oscillator();
    void setSampleRate(float rate);
    void insertStep(float offset, float scale);

    // kWave fixes the waveform at compile time for a caller that knows it; kWaveAny reads `waveform`.
    template <int kWave = kWaveAny>
    long double tick() {
        if (increment > kMaxIncrement) return 0;
        phase = phase + increment;
        wrapped = false;
        switch (kWave == kWaveAny ? waveform : kWave) {
        case kWavePulse: return tickPulse();
        case kWaveRamp: return tickRamp();
        case kWaveTriangle: return 4 * tickIntegrator();
        case kWaveSine: return sineOf(tickIntegrator());
        case kWaveStaircase: return tickStaircase();
        default: return 0;
        }
    }

    // Readies renderPulseTimes for a stretch in which the increment, the pulse width and the gain stay as they are.
    void preparePulseTimes(float gain) { updateFlatLevels(squeezedPulseWidth(), gain); }

    // count samples of the pulse times the prepared gain, each truncated to an integer, as a voice whose other
    // inputs add nothing takes them; nothing else may tick meanwhile. Between the edges the pulse sits at one of
    // two flat levels: with no correction pending their kept products are the result, and with one pending the
    // sum and product in double are, wherever they truncate as the extended ones do. Every other sample takes
    // the full tick and the extended product. Flat samples come in runs, each a loop of its own; the state stays
    // in locals between the full ticks.
    void renderPulseTimes(int32_t* out, int32_t count) {
        const float gain = flatFor[1];
        if (!(increment <= kMaxIncrement) || syncTriggered()) {
            for (int32_t i = 0; i < count; ++i) out[i] = truncatedSample(tick<kWavePulse>() * gain);
            return;
        }
        const float step = increment, width = squeezedWidth;
        float p = phase, e = edge;
        int32_t waiting = pending, position = queuePos;
        bool flat = false;
        for (int32_t i = 0; i < count;) {
            if (waiting == 0) {
                // Runs at one flat level with nothing pending: low up to the width, high after the rising edge
                // up to the wrap.
                const int32_t start = i;
                for (float next = p + step; i < count && next <= width && next <= 1; next = p + step) {
                    out[i++] = flatLow;
                    p = next;
                }
                if (i > start) e = 0;
                if (e == 1)
                    for (float next = p + step; i < count && next <= 1 && !(next <= width); next = p + step) {
                        out[i++] = flatHigh;
                        p = next;
                    }
                if (i > start) {
                    flat = true;
                    continue;
                }
            } else if (const int32_t run = pendingRun(out + i, count - i, p, e, waiting, position); run > 0) {
                i += run;
                flat = true;
                continue;
            }
            // Any other sample: an edge, a wrap, or a product the double form cannot give.
            flat = false;
            phase = p, edge = e, pending = waiting, queuePos = position;
            out[i++] = truncatedSample(tick<kWavePulse>() * gain);
            p = phase, e = edge, waiting = pending, position = queuePos;
        }
        phase = p, edge = e, pending = waiting, queuePos = position;
        if (flat) wrapped = false;
    }

    // A run of samples at one flat level with corrections pending, up to count of them, as renderPulseTimes would
    // give them one by one: first how far the phase stays at the level, then the products, which do not depend on
    // one another. Moves the state given on over the run and returns its length; 0 where the next sample is not
    // such a one.
    int32_t pendingRun(int32_t* out, int32_t count, float& p, float& e, int32_t& waiting, int32_t& position) const {
        if (!flatsExactInDouble) return 0;
        const float step = increment, width = squeezedWidth;
        const bool low = p + step <= width;
        if (!(p + step <= 1) || !(low || e == 1)) return 0;
        const int32_t room = waiting < count ? waiting : count;
        float phases[kQueueLength];
        int32_t length = 0;
        for (float q = p + step; length < room && q <= 1 && (q <= width) == low; q = q + step) phases[length++] = q;
        const double level = low ? flatLowDouble : flatHighDouble;
        bool exact = true;
        for (int32_t j = 0, slot = position; j < length; ++j, slot = slot + 1 == queueLength ? 0 : slot + 1)
            exact &= truncatesAsExtended((level + queue[slot]) * flatGainDouble, out[j]);
        if (!exact) {
            // Up to the first sample that must take the full tick.
            int32_t j = 0;
            for (int32_t slot = position; j < length; ++j, slot = slot + 1 == queueLength ? 0 : slot + 1)
                if (!truncatesAsExtended((level + queue[slot]) * flatGainDouble, out[j])) break;
            length = j;
        }
        if (length == 0) return 0;
        p = phases[length - 1];
        if (low) e = 0;
        waiting -= length;
        position += length;
        if (position >= queueLength) position -= queueLength;
        return length;
    }

    // Whether a product p computed in double, from double inputs exact as the extended ones and with one rounded
    // sum before it, truncates as the extended computation does; if so, `truncated` is the result. Both results
    // lie within 2^-52·|p| of the exact product (two roundings of 2^-53, and of 2^-64), and truncation changes only
    // at nonzero integers: where none is within 2^-50·|p| of p, with room to spare, both truncate to trunc(p).
    static bool truncatesAsExtended(double p, int32_t& truncated) {
        // Without branches, so that a run's products overlap; `truncated` is written either way.
        const double magnitude = std::fabs(p);
        const bool fits = magnitude < 2147483647.0;
        const double bounded = fits ? p : 0.0;
        const auto whole = static_cast<int32_t>(bounded);
        const double fraction = std::fabs(bounded) - std::fabs(static_cast<double>(whole));
        const double reach = magnitude * 0x1p-50;
        truncated = whole;
        return fits & (fraction + reach < 1) & ((whole == 0) | (fraction > reach));
    }

    // count samples of the pulse times gain, the increment and width of each given, as tick<kWavePulse> and the
    // extended product give them; wrappedAfter[i] is `wrapped` after sample i. Nothing else may tick meanwhile.
    // Samples without an edge or a wrap keep the state in locals; every other sample takes the full tick.
    void renderPulseProducts(const float* increments, const float* widths, const float* squeezedWidths, float gain,
                             long double* out, bool* wrappedAfter, int32_t count) {
        const bool synced = syncTriggered();
        float p = phase, e = edge;
        int32_t waiting = pending, position = queuePos;
        bool wrap = wrapped;
        for (int32_t i = 0; i < count; ++i) {
            const float step = increments[i], next = p + step;
            if (step <= kMaxIncrement && next <= 1 && !synced) {
                const float w = squeezedWidths[i];
                if (next <= w || e != 0) {
                    p = next;
                    wrap = false;
                    long double sample;
                    if (next <= w) {
                        e = 0;
                        sample = 2 * (static_cast<long double>(w) - 1);
                    } else {
                        sample = 2 * (static_cast<long double>(w) - 1 + e);
                    }
                    if (waiting > 0) {
                        sample += queue[position];
                        position = position + 1 == queueLength ? 0 : position + 1;
                        --waiting;
                    }
                    out[i] = sample * gain;
                    wrappedAfter[i] = false;
                    continue;
                }
            }
            phase = p, edge = e, pending = waiting, queuePos = position, wrapped = wrap;
            increment = step;
            pulseWidth = widths[i];
            out[i] = tick<kWavePulse>() * gain;
            p = phase, e = edge, waiting = pending, position = queuePos, wrap = wrapped;
            wrappedAfter[i] = wrap;
        }
        phase = p, edge = e, pending = waiting, queuePos = position, wrapped = wrap;
        if (count > 0) increment = increments[count - 1], pulseWidth = widths[count - 1];
    }

    // count samples of the ramp times gain, the increment of each given, as tick<kWaveRamp> gives them: each
    // product rounded to Product (float for oscillator B, long double for A, as the mixer takes them); syncs[i] is
    // what the sync source reads at sample i (null: none), and wrappedAfter[i], when given, `wrapped` after sample
    // i. Nothing else may tick meanwhile. Samples without a wrap or a sync keep the state in locals; every other
    // sample takes the full tick.
    template <typename Product>
    void renderRampTimes(const float* increments, const bool* syncs, float gain, Product* out, bool* wrappedAfter,
                         int32_t count) {
        const bool* const source = syncSource;
        float p = phase;
        int32_t waiting = pending, position = queuePos;
        bool wrap = wrapped;
        for (int32_t i = 0; i < count; ++i) {
            const float step = increments[i], next = p + step;
            if (step <= kMaxIncrement && next <= 1 && !(syncs && syncs[i])) {
                p = next;
                wrap = false;
                long double sample = rampOf(p, step);
                if (waiting > 0) {
                    sample += queue[position];
                    position = position + 1 == queueLength ? 0 : position + 1;
                    --waiting;
                }
                out[i] = static_cast<Product>(sample * gain);
                if (wrappedAfter) wrappedAfter[i] = false;
                continue;
            }
            phase = p, pending = waiting, queuePos = position, wrapped = wrap;
            increment = step;
            syncSource = syncs ? syncs + i : nullptr;
            out[i] = static_cast<Product>(tick<kWaveRamp>() * gain);
            p = phase, waiting = pending, position = queuePos, wrap = wrapped;
            if (wrappedAfter) wrappedAfter[i] = wrap;
        }
        syncSource = source;
        phase = p, pending = waiting, queuePos = position, wrapped = wrap;
        if (count > 0) increment = increments[count - 1];
    }

    // count samples of the triangle or sine (kWave) times gain, the increment and width of each given, as
    // tick<kWave> gives them: each product rounded to Product, as renderRampTimes does; syncs and wrappedAfter as
    // there. Samples without a wrap, a sync or the rising edge keep the state in locals, so that the integrator's
    // chain of steps runs in registers; every other sample takes the full tick.
    template <int kWave, typename Product>
    void renderIntegratorTimes(const float* increments, const float* widths, const bool* syncs, float gain,
                               Product* out, bool* wrappedAfter, int32_t count) {
        const bool* const source = syncSource;
        float p = phase, e = edge, level = integrator;
        int32_t waiting = pending, position = queuePos;
        bool wrap = wrapped;
        for (int32_t i = 0; i < count; ++i) {
            const float step = increments[i], next = p + step;
            if (step <= kMaxIncrement && next <= 1 && !(syncs && syncs[i]) && (next <= 0.5f || e >= 1)) {
                p = next;
                wrap = false;
                if (next <= 0.5f) e = -1;
                float correction = 0;
                if (waiting > 0) {
                    correction = queue[position];
                    position = position + 1 == queueLength ? 0 : position + 1;
                    --waiting;
                }
                float stepped;
                if (!integratorStepInDouble(e, correction, level, step, stepped))
                    stepped = integratorStep(e, correction, level, step);
                level = stepped;
                const long double shaped = kWave == kWaveSine ? sineOf(level) : 4 * static_cast<long double>(level);
                out[i] = static_cast<Product>(shaped * gain);
                if (wrappedAfter) wrappedAfter[i] = false;
                continue;
            }
            phase = p, edge = e, integrator = level, pending = waiting, queuePos = position, wrapped = wrap;
            increment = step;
            pulseWidth = widths[i];
            syncSource = syncs ? syncs + i : nullptr;
            out[i] = static_cast<Product>(tick<kWave>() * gain);
            p = phase, e = edge, level = integrator, waiting = pending, position = queuePos, wrap = wrapped;
            if (wrappedAfter) wrappedAfter[i] = wrap;
        }
        syncSource = source;
        phase = p, edge = e, integrator = level, pending = waiting, queuePos = position, wrapped = wrap;
        if (count > 0) increment = increments[count - 1], pulseWidth = widths[count - 1];
    }

    // The pulse width squeezed so that each half of the cycle lasts at least one sample.
    static float squeezedPulseWidth(float step, float width) {
        return static_cast<float>((1 - 2 * static_cast<long double>(step)) * (width - 0.5L) + 0.5L);
    }

private:
    bool syncTriggered() const { return syncSource && *syncSource; }

    // Brings a phase past the end of the cycle back into it and returns how far back the wrap was.
    float wrapPhase(float cycle) {
        wrapped = true;
        long double p = phase;
        do p -= cycle;
        while (p >= cycle);
        phase = static_cast<float>(p);
        return static_cast<float>(static_cast<long double>(phase) / increment);
    }

    void consume(long double& sample) {
        if (pending > 0) {
            sample += queue[queuePos];
            queuePos = queuePos + 1 == queueLength ? 0 : queuePos + 1;
            --pending;
        }
    }

    long double tickPulse() {
        if (phase > 1) {
            insertStep(wrapPhase(1), 1);
            edge = 0;
        } else if (syncTriggered()) {
            wrapped = true;
            insertStep(0, edge);
            phase = 0;
            edge = 0;
        }
        const float w = squeezedPulseWidth();
        long double sample;
        if (phase <= w) {
            edge = 0;
            sample = 2 * (static_cast<long double>(w) - 1);
        } else if (edge != 0) {
            sample = 2 * (static_cast<long double>(w) - 1 + edge);
        } else {
            insertStep(static_cast<float>((static_cast<long double>(phase) - w) / increment), -1);
            edge = 1;
            sample = 2 * static_cast<long double>(w);
        }
        consume(sample);
        return sample;
    }

    float squeezedPulseWidth() {
        if (increment != squeezedFor[0] || pulseWidth != squeezedFor[1]) {
            squeezedFor[0] = increment;
            squeezedFor[1] = pulseWidth;
            squeezedWidth = squeezedPulseWidth(increment, pulseWidth);
        }
        return squeezedWidth;
    }

    // The products tickPulse's flat samples, low and after the rising edge, give with this gain, and the samples
    // themselves in double where they are exact there.
    void updateFlatLevels(float w, float gain) {
        if (w == flatFor[0] && gain == flatFor[1]) return;
        flatFor[0] = w;
        flatFor[1] = gain;
        constexpr float kRisen = 1;
        const long double low = 2 * (static_cast<long double>(w) - 1),
                          high = 2 * (static_cast<long double>(w) - 1 + kRisen);
        flatLow = truncatedSample(low * gain);
        flatHigh = truncatedSample(high * gain);
        flatLowDouble = 2 * (static_cast<double>(w) - 1);
        flatHighDouble = 2 * static_cast<double>(w);
        flatGainDouble = gain;
        flatsExactInDouble = flatLowDouble == low && flatHighDouble == high;
    }

    long double tickRamp() {
        if (phase > 1) {
            insertStep(wrapPhase(1), 1);
        } else if (syncTriggered()) {
            wrapped = true;
            insertStep(0, phase);
            phase = 0;
        }
        long double sample = rampOf(phase, increment);
        consume(sample);
        return sample;
    }

    // The offset cancels the mean that the step corrections add.
    static long double rampOf(float phase, float step) {
        return (phase - (static_cast<long double>(step) * 3.45f + 0.5L)) * 2;
    }

    // The leaky integral of a band-limited square, limited to +-0.333.
    long double tickIntegrator() {
        if (phase > 1) {
            insertStep(wrapPhase(1), 1);
            edge = -1;
        } else if (syncTriggered()) {
            wrapped = true;
            insertStep(0, static_cast<float>(-(integrator - 0.25L) / (8.0L * increment)));
            phase = 0;
            edge = -1;
        }
        if (phase <= 0.5f) {
            edge = -1;
        } else if (edge < 1) {
            insertStep(static_cast<float>((phase - 0.5L) / increment), -1);
            edge = 1;
        }
        float correction = 0;
        if (pending > 0) {
            correction = queue[queuePos];
            queuePos = queuePos + 1 == queueLength ? 0 : queuePos + 1;
            --pending;
        }
        integrator = integratorStep(edge, correction, integrator, increment);
        return integrator;
    }

public:
    static constexpr float kIntegratorLimit = 0.333f;

    // One step of the integrator towards edge plus correction, limited: the extended form, which is the definition.
    static float integratorStep(float edge, float correction, float integrator, float step) {
        const long double g = static_cast<long double>(edge) + correction;
        const auto moved = static_cast<float>(integrator + (g - integrator) * step);
        return static_cast<float>((std::fabs(moved + static_cast<long double>(kIntegratorLimit)) -
                                   std::fabs(moved - static_cast<long double>(kIntegratorLimit))) *
                                  0.5);
    }

    // integratorStep in double, where it gives the same float; false where it cannot tell (result is then
    // unspecified). Each of the four roundings before the float one is within 2^-53 of its result in double and
    // 2^-64 in extended (2^-53 too should the x87 round to double), so the two sums lie within
    // 2^-52·(|s| + 2|m| + |g·step|) of each other, to first order. Where both ends of twice that reach round to one
    // float, both forms round to it. For 2^-27 <= |moved| <= 2^26 the limit's sums have at most 53 significant
    // bits, so they are exact even at double precision and the limit is a plain clamp; elsewhere, and for NaN, the
    // extended form decides.
    static bool integratorStepInDouble(float edge, float correction, float integrator, float step, float& result) {
        const double g = static_cast<double>(edge) + correction;
        const double d = g - integrator, m = d * step, s = integrator + m;
        const double reach = (std::fabs(s) + 2 * std::fabs(m) + std::fabs(g * step)) * 0x1p-50;
        const auto moved = static_cast<float>(s);
        const float size = std::fabs(moved);
        result = moved < -kIntegratorLimit ? -kIntegratorLimit : moved > kIntegratorLimit ? kIntegratorLimit : moved;
        return (static_cast<float>(s - reach) == static_cast<float>(s + reach)) & (size >= 0x1p-27f) &
               (size <= 0x1p26f);
    }

private:
    static long double sineOf(long double e) {
        const long double u = 2 * e + 0.504f;
        const long double v = 1 - u * u;
        return 2 * v * v - 1;
    }

    long double tickStaircase() {
        constexpr float kNoiseScale = 3.0518509e-05f;  // 1/32767
        if (phase > 0.25f) {
            edge = *noise * kNoiseScale;
            wrapPhase(0.25f);
        } else if (syncTriggered()) {
            edge = *noise * kNoiseScale;
            wrapped = true;
            phase = 0;
        }
        long double sample = edge;
        consume(sample);
        return sample;
    }
};
