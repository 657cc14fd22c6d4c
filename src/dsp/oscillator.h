#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/blep_table.h"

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
    int8_t wrapped;
    const int8_t* syncSource;
    // Squeezed pulse width of the last increment and width (they rarely change between samples).
    float squeezedFor[2] = {-1, -1};
    float squeezedWidth = 0;

    Oscillator();
    void setSampleRate(float rate);
    void insertStep(float offset, float scale);

    // kWave fixes the waveform at compile time for a caller that knows it; kWaveAny reads `waveform`.
    template <int kWave = kWaveAny>
    long double tick() {
        if (increment > kMaxIncrement) return 0;
        phase = phase + increment;
        wrapped = 0;
        switch (kWave == kWaveAny ? waveform : kWave) {
        case kWavePulse: return tickPulse();
        case kWaveRamp: return tickRamp();
        case kWaveTriangle: return 4 * tickIntegrator();
        case kWaveSine: return sineOf(tickIntegrator());
        case kWaveStaircase: return tickStaircase();
        default: return 0;
        }
    }

private:
    bool syncTriggered() const { return syncSource && *syncSource; }

    // Brings a phase past the end of the cycle back into it and returns how far back the wrap was.
    float wrapPhase(float cycle) {
        wrapped = 1;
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
            wrapped = 1;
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

    // Squeezed so that each half of the cycle lasts at least one sample.
    float squeezedPulseWidth() {
        if (increment != squeezedFor[0] || pulseWidth != squeezedFor[1]) {
            squeezedFor[0] = increment;
            squeezedFor[1] = pulseWidth;
            squeezedWidth =
                static_cast<float>((1 - 2 * static_cast<long double>(increment)) * (pulseWidth - 0.5L) + 0.5L);
        }
        return squeezedWidth;
    }

    long double tickRamp() {
        if (phase > 1) {
            insertStep(wrapPhase(1), 1);
        } else if (syncTriggered()) {
            wrapped = 1;
            insertStep(0, phase);
            phase = 0;
        }
        // The offset cancels the mean that the step corrections add.
        long double sample = (phase - (static_cast<long double>(increment) * 3.45f + 0.5L)) * 2;
        consume(sample);
        return sample;
    }

    // The leaky integral of a band-limited square, limited to +-0.333.
    long double tickIntegrator() {
        if (phase > 1) {
            insertStep(wrapPhase(1), 1);
            edge = -1;
        } else if (syncTriggered()) {
            wrapped = 1;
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
        long double g = edge;
        consume(g);
        integrator = static_cast<float>(integrator + (g - integrator) * increment);
        constexpr float kLimit = 0.333f;
        integrator = static_cast<float>((std::fabs(integrator + static_cast<long double>(kLimit)) -
                                         std::fabs(integrator - static_cast<long double>(kLimit))) *
                                        0.5);
        return integrator;
    }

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
            wrapped = 1;
            phase = 0;
        }
        long double sample = edge;
        consume(sample);
        return sample;
    }
};
