#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "analysis/fft.h"
#include "dsp/oscillator.h"

namespace {

// Stands in for the step table to run an oscillator without its corrections.
const CubicSegment kZeroTable[129] = {};

Oscillator makeOscillator(int8_t waveform, float increment, bool corrected = true) {
    static const int16_t noise = 12345;
    Oscillator o;
    o.setSampleRate(48000);
    o.noise = &noise;
    o.waveform = waveform;
    o.increment = increment;
    if (!corrected) o.table = kZeroTable + 1;
    return o;
}

// Energy away from DC and the harmonics of the fundamental, relative to the total: the aliasing.
double aliasingDb(Oscillator o, double frequency) {
    constexpr size_t kSize = 1 << 15;
    constexpr double kRate = 48000;
    for (int i = 0; i < 256; ++i) o.tick();
    std::vector<std::complex<double>> spectrum(kSize);
    for (size_t i = 0; i < kSize; ++i) {
        const double x = 2 * M_PI * i / kSize;  // Blackman-Harris window keeps leakage below -90 dB
        const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        spectrum[i] = static_cast<double>(o.tick()) * w;
    }
    fourierTransform(spectrum);
    const double binWidth = kRate / kSize;
    double total = 0, between = 0;
    for (size_t k = 1; k < kSize / 2; ++k) {
        const double f = k * binWidth;
        const double toHarmonic = std::abs(f - frequency * std::round(f / frequency));
        const double energy = std::norm(spectrum[k]);
        total += energy;
        if (toHarmonic > 8 * binWidth && f > 8 * binWidth) between += energy;
    }
    return 10 * std::log10(between / total);
}

}  // namespace

TEST(Oscillator, StepCorrectionsRemoveAliasing) {
    // Frequencies near 1, 5 and 10 kHz whose aliases fall between the harmonics.
    for (int8_t waveform : {kWavePulse, kWaveRamp}) {
        for (double frequency : {1009.0, 5003.0, 10007.0}) {
            const float increment = static_cast<float>(frequency / 48000);
            Oscillator corrected = makeOscillator(waveform, increment);
            Oscillator raw = makeOscillator(waveform, increment, false);
            const double withSteps = aliasingDb(corrected, frequency);
            const double without = aliasingDb(raw, frequency);
            RecordProperty((std::string(waveform == kWavePulse ? "pulse_" : "ramp_") + std::to_string(int(frequency))),
                           std::to_string(withSteps) + " dB vs " + std::to_string(without) + " dB");
            EXPECT_LT(withSteps, without - 20) << "waveform " << int(waveform) << " at " << frequency << " Hz";
        }
    }
}

TEST(Oscillator, IncrementAboveCeilingFreezesEverything) {
    Oscillator master = makeOscillator(kWaveRamp, 0.3f);
    Oscillator slave = makeOscillator(kWavePulse, 0.01f);
    slave.syncSource = &master.wrapped;
    while (!master.wrapped) master.tick();
    const float phase = master.phase;
    const int32_t pending = master.pending;
    master.increment = 0.45f;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(master.tick(), 0);
        slave.tick();
        EXPECT_EQ(slave.wrapped, 1) << "sample " << i;
        EXPECT_EQ(slave.phase, 0.0f) << "sample " << i;
    }
    EXPECT_EQ(master.phase, phase);
    EXPECT_EQ(master.pending, pending);
    EXPECT_EQ(master.wrapped, 1);
}

TEST(Oscillator, LargePhaseIsBroughtBackOnTheFirstWrap) {
    Oscillator o = makeOscillator(kWaveOff, 0.3f);
    for (int i = 0; i < 100; ++i) o.tick();
    EXPECT_GT(o.phase, 29.0f);
    o.waveform = kWaveRamp;
    o.tick();
    EXPECT_LT(o.phase, 1.0f);
    EXPECT_GE(o.phase, 0.0f);
    EXPECT_EQ(o.wrapped, 1);
    EXPECT_EQ(o.pending, Oscillator::kQueueLength - 2);
}

TEST(Oscillator, ExtremePulseWidthsKeepBothHalves) {
    for (float width : {0.0f, 1.0f}) {
        Oscillator o = makeOscillator(kWavePulse, 0.01f, false);
        o.pulseWidth = width;
        int high = 0, low = 0;
        for (int i = 0; i < 1000; ++i) (o.tick() > 0 ? high : low)++;
        EXPECT_GE(high, 10) << "width " << width;
        EXPECT_GE(low, 10) << "width " << width;
    }
}

TEST(Oscillator, SyncRestartOfLowPulseAddsNothing) {
    Oscillator master = makeOscillator(kWaveRamp, 0.25f);
    Oscillator slave = makeOscillator(kWavePulse, 0.001f);
    slave.syncSource = &master.wrapped;
    for (int i = 0; i < 200; ++i)  // past the first wrap's corrections, while the slave is still low
        slave.tick();
    ASSERT_EQ(slave.pending, 0);
    ASSERT_EQ(slave.edge, 0.0f);
    master.wrapped = 1;
    const long double sample = slave.tick();
    EXPECT_EQ(slave.wrapped, 1);
    EXPECT_EQ(slave.phase, 0.0f);
    EXPECT_EQ(slave.pending, Oscillator::kQueueLength - 2);
    for (float slot : slave.queue) EXPECT_EQ(slot, 0.0f);
    const float w = static_cast<float>((1 - 2 * 0.001L) * (0.5L - 0.5L) + 0.5L);
    EXPECT_EQ(sample, 2 * (static_cast<long double>(w) - 1));
}

TEST(Oscillator, QueueSurvivesWaveformChange) {
    Oscillator o = makeOscillator(kWavePulse, 0.01f);
    while (!o.wrapped) o.tick();
    ASSERT_GT(o.pending, 0);
    const float queued = o.queue[o.queuePos];
    o.waveform = kWaveStaircase;
    const long double sample = o.tick();
    EXPECT_EQ(sample, static_cast<long double>(o.edge) + queued);
    EXPECT_NE(queued, 0.0f);
}
