#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <utility>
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

// The stretch render of a pulse times a gain against the full tick and extended product, sample for sample and
// in the state it leaves: across widths, pitches (edges landing anywhere), gains, sync and a frozen increment.
TEST(Oscillator, PulseTimesMatchTheExtendedProduct) {
    struct Case {
        float increment, width, gain;
        bool synced;
    };
    const Case cases[] = {
        {0.0059f, 0.5f, 3.3423e7f, false}, {0.0123f, 0.1f, 1.0e6f, false}, {0.0311f, 0.93f, 2.5e7f, false},
        {0.2f, 0.5f, 3.3e7f, false},       {0.0007f, 0.02f, 77.7f, false}, {0.01f, 0.5f, 0, false},
        {0.013f, 0.37f, 3.1e7f, true},     {0.45f, 0.5f, 3.3e7f, false},   {0.0101f, 0.75f, -2.9e7f, false},
    };
    for (const Case& c : cases) {
        Oscillator stretch = makeOscillator(kWavePulse, c.increment), single = makeOscillator(kWavePulse, c.increment);
        bool syncSource = false;
        for (Oscillator* o : {&stretch, &single}) {
            o->pulseWidth = c.width;
            if (c.synced) o->syncSource = &syncSource;
        }
        stretch.preparePulseTimes(c.gain);
        int32_t out[100];
        for (int block = 0; block < 60; ++block) {
            // The sync source changes only between stretches, as an oscillator that is off leaves it.
            syncSource = c.synced && block % 7 == 3;
            const int32_t count = 1 + block * 37 % 100;
            stretch.renderPulseTimes(out, count);
            for (int32_t i = 0; i < count; ++i) {
                const auto expected = static_cast<int32_t>(single.tick<kWavePulse>() * c.gain);
                ASSERT_EQ(out[i], expected) << c.increment << " " << c.width << " block " << block << " sample " << i;
            }
            ASSERT_EQ(stretch.phase, single.phase);
            ASSERT_EQ(stretch.edge, single.edge);
            ASSERT_EQ(stretch.pending, single.pending);
            ASSERT_EQ(stretch.queuePos, single.queuePos);
            ASSERT_EQ(stretch.wrapped, single.wrapped);
        }
    }
}

// Wherever the product in double is taken, it truncates as the extended one; near the integers, where the two can
// differ, it is declined.
TEST(Oscillator, DoubleProductTruncatesAsExtendedOrDeclines) {
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    auto uniform = [&] { return (next() >> 8) * 0x1p-24; };
    int declinedWhereDifferent = 0;
    for (int i = 0; i < 2000000; ++i) {
        const float w = static_cast<float>(uniform());
        const double flat = i % 2 ? 2 * static_cast<double>(w) : 2 * (static_cast<double>(w) - 1);
        const float gain = static_cast<float>(std::ldexp(1 + uniform(), static_cast<int>(next() % 32)));
        float q = static_cast<float>(std::ldexp(uniform() - 0.5, -static_cast<int>(next() % 40)));
        if (i % 4 == 0) {
            // Aim the product at an integer, just off it.
            const double n = std::floor(flat * gain) + static_cast<double>(next() % 5) - 2;
            q = static_cast<float>(n / gain - flat);
        }
        const long double extended = (static_cast<long double>(flat) + q) * gain;
        const double narrow = (flat + q) * static_cast<double>(gain);
        int32_t truncated = 0;
        if (Oscillator::truncatesAsExtended(narrow, truncated)) {
            ASSERT_EQ(truncated, static_cast<int32_t>(extended)) << flat << " " << q << " " << gain;
        } else if (std::fabs(extended) < 0x1p31L && static_cast<int64_t>(narrow) != static_cast<int64_t>(extended)) {
            ++declinedWhereDifferent;
        }
    }
    EXPECT_GT(declinedWhereDifferent, 0);
}

// Wherever the integrator's step in double is taken, it gives the extended step's float, bit for bit: random
// states with corrections and integrators of every size, steps aimed at the midpoints between floats and just off
// them, where the two forms can differ, tiny and huge results around the limit's exact range, and non-finite input.
TEST(Oscillator, IntegratorStepInDoubleMatchesTheExtendedOrDeclines) {
    uint32_t seed = 54321;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    auto uniform = [&] { return (next() >> 8) * 0x1p-24; };
    int declinedWhereDifferent = 0, taken = 0;
    auto check = [&](float edge, float correction, float integrator, float step) {
        const float extended = Oscillator::integratorStep(edge, correction, integrator, step);
        float fast = 0;
        if (Oscillator::integratorStepInDouble(edge, correction, integrator, step, fast)) {
            ++taken;
            ASSERT_EQ(std::bit_cast<uint32_t>(fast), std::bit_cast<uint32_t>(extended))
                << std::hexfloat << edge << " " << correction << " " << integrator << " " << step;
        } else {
            const double g = static_cast<double>(edge) + correction;
            if (static_cast<float>(integrator + (g - integrator) * step) !=
                static_cast<float>(integrator + (static_cast<long double>(edge) + correction - integrator) * step))
                ++declinedWhereDifferent;
        }
    };
    for (int i = 0; i < 1000000; ++i) {
        const float edge = i % 2 ? 1.0f : -1.0f;
        const float correction =
            i % 3 ? static_cast<float>(std::ldexp(uniform() - 0.5, 2 - static_cast<int>(next() % 40))) : 0.0f;
        const float integrator =
            static_cast<float>(std::ldexp((uniform() - 0.5) * 0.68, -static_cast<int>(next() % 4 ? 0 : next() % 40)));
        const float step = static_cast<float>(uniform() * 0.4);
        check(edge, correction, integrator, step);
    }
    // Halfway from a tiny integrator to 1 + correction lands a hair off a midpoint between floats, beyond double's
    // precision.
    for (int k = 0; k < 4000; ++k) {
        // 1 + correction is twice a midpoint between floats in (0.25, 0.3125).
        const float correction = static_cast<float>(-0.5 + (2 * (next() % (1 << 21)) + 1) * 0x1p-25);
        for (int j = 40; j <= 72; ++j)
            for (const float integrator : {std::ldexp(1.0f, -j), -std::ldexp(1.0f, -j)}) {
                check(1, correction, integrator, 0.5f);
                check(-1, -correction, -integrator, 0.5f);
            }
    }
    // Around the limit's exact range: tiny and huge results, and what is not a number.
    for (int j = -149; j <= 40; ++j) {
        const float size = std::ldexp(1.0f, j);
        for (const float integrator : {size, -size, std::nextafter(size, 0.0f), 0.333f, -0.333f, 0.0f, -0.0f}) {
            check(1, 0, integrator, 0);
            check(-1, size, integrator, 0.25f);
            check(1, -size * 0x1p20f, integrator, 0.4f);
        }
    }
    for (const float odd : {INFINITY, -INFINITY, NAN}) {
        check(1, odd, 0.1f, 0.2f);
        check(1, 0, odd, 0.2f);
        check(-1, 0.5f, 0.1f, odd);
    }
    EXPECT_GT(declinedWhereDifferent, 0);
    EXPECT_GT(taken, 900000);
}

// The stretch renders of a pulse times a gain and of a ramp times a gain, each frame with its own increment and
// width, against the full tick and extended product frame by frame, sample for sample and in the state they
// leave: pitches and widths that change every frame (edges and wraps anywhere), increments above the ceiling,
// widths at either end, and the ramp synced to flags that change from frame to frame.
TEST(Oscillator, StretchRendersMatchTheTick) {
    struct Case {
        float increment, spread, width, widthSpread, gain;
        int syncEvery;  // a sync flag every so many frames, 0 for none
    };
    const Case cases[] = {
        {0.0059f, 0.001f, 0.5f, 0.3f, 3.3423e7f, 0}, {0.031f, 0.02f, 0.1f, 0.1f, 1.0e6f, 7},
        {0.2f, 0.19f, 0.93f, 0.07f, 2.5e7f, 3},      {0.39f, 0.02f, 0.5f, 0.5f, 3.3e7f, 0},
        {0.0007f, 0.0001f, 0.0f, 0.0f, 77.7f, 50},   {0.011f, 0.0f, 1.0f, 0.0f, -2.9e7f, 1},
    };
    uint32_t seed = 99;
    auto uniform = [&seed] { return ((seed = seed * 1664525u + 1013904223u) >> 8) * 0x1p-24f * 2 - 1; };
    for (const Case& c : cases) {
        Oscillator pulse = makeOscillator(kWavePulse, c.increment), pulseTicked = pulse;
        Oscillator ramp = makeOscillator(kWaveRamp, c.increment), rampTicked = ramp;
        // Oscillator A's ramp: extended products and the flag its sync source reads, never synced itself.
        Oscillator rampA = makeOscillator(kWaveRamp, c.increment), rampATicked = rampA;
        // The integrator's shapes likewise: a synced triangle's float products, and a sine's extended ones.
        Oscillator triangle = makeOscillator(kWaveTriangle, c.increment), triangleTicked = triangle;
        Oscillator sineA = makeOscillator(kWaveSine, c.increment), sineATicked = sineA;
        bool syncFlag = false;
        rampTicked.syncSource = &syncFlag;
        ramp.syncSource = &syncFlag;
        triangleTicked.syncSource = &syncFlag;
        triangle.syncSource = &syncFlag;
        float increments[100], widths[100], squeezedWidths[100], rampOut[100], triangleOut[100];
        long double pulseOut[100], rampAOut[100], sineAOut[100];
        bool wrappedAfter[100], rampAWrappedAfter[100], sineAWrappedAfter[100], syncs[100];
        for (int block = 0; block < 40; ++block) {
            const int32_t count = 1 + block * 37 % 100;
            for (int32_t i = 0; i < count; ++i) {
                increments[i] = c.increment + c.spread * uniform();
                widths[i] = std::fmin(std::fmax(c.width + c.widthSpread * uniform(), 0.0f), 1.0f);
                syncs[i] = c.syncEvery && (block * 100 + i) % c.syncEvery == 0;
                squeezedWidths[i] = Oscillator::squeezedPulseWidth(increments[i], widths[i]);
            }
            pulse.renderPulseProducts(increments, widths, squeezedWidths, c.gain, pulseOut, wrappedAfter, count);
            ramp.renderRampTimes(increments, c.syncEvery ? syncs : nullptr, c.gain, rampOut, nullptr, count);
            rampA.renderRampTimes(increments, nullptr, c.gain, rampAOut, rampAWrappedAfter, count);
            triangle.renderIntegratorTimes<kWaveTriangle>(increments, widths, c.syncEvery ? syncs : nullptr, c.gain,
                                                          triangleOut, nullptr, count);
            sineA.renderIntegratorTimes<kWaveSine>(increments, widths, nullptr, c.gain, sineAOut, sineAWrappedAfter,
                                                   count);
            for (int32_t i = 0; i < count; ++i) {
                pulseTicked.increment = rampTicked.increment = rampATicked.increment = increments[i];
                triangleTicked.increment = sineATicked.increment = increments[i];
                pulseTicked.pulseWidth = triangleTicked.pulseWidth = sineATicked.pulseWidth = widths[i];
                syncFlag = syncs[i];
                const long double pulseExpected = pulseTicked.tick<kWavePulse>() * c.gain;
                const auto rampExpected = static_cast<float>(rampTicked.tick<kWaveRamp>() * c.gain);
                ASSERT_EQ(pulseOut[i], pulseExpected) << c.increment << " block " << block << " sample " << i;
                ASSERT_EQ(wrappedAfter[i], pulseTicked.wrapped) << c.increment << " block " << block << " sample " << i;
                ASSERT_EQ(rampOut[i], rampExpected) << c.increment << " block " << block << " sample " << i;
                const long double rampAExpected = rampATicked.tick<kWaveRamp>() * c.gain;
                ASSERT_EQ(rampAOut[i], rampAExpected) << c.increment << " block " << block << " sample " << i;
                ASSERT_EQ(rampAWrappedAfter[i], rampATicked.wrapped) << c.increment << " block " << block;
                const auto triangleExpected = static_cast<float>(triangleTicked.tick<kWaveTriangle>() * c.gain);
                ASSERT_EQ(triangleOut[i], triangleExpected) << c.increment << " block " << block << " sample " << i;
                const long double sineExpected = sineATicked.tick<kWaveSine>() * c.gain;
                ASSERT_EQ(sineAOut[i], sineExpected) << c.increment << " block " << block << " sample " << i;
                ASSERT_EQ(sineAWrappedAfter[i], sineATicked.wrapped) << c.increment << " block " << block;
            }
            for (const auto& [stretch, single] :
                 {std::pair{&pulse, &pulseTicked}, std::pair{&ramp, &rampTicked}, std::pair{&rampA, &rampATicked},
                  std::pair{&triangle, &triangleTicked}, std::pair{&sineA, &sineATicked}}) {
                ASSERT_EQ(stretch->phase, single->phase);
                ASSERT_EQ(stretch->edge, single->edge);
                ASSERT_EQ(stretch->integrator, single->integrator);
                ASSERT_EQ(stretch->pulseWidth, single->pulseWidth);
                ASSERT_EQ(stretch->pending, single->pending);
                ASSERT_EQ(stretch->queuePos, single->queuePos);
                ASSERT_EQ(stretch->wrapped, single->wrapped);
                ASSERT_EQ(stretch->increment, single->increment);
                ASSERT_EQ(stretch->syncSource, single->syncSource);
                for (int k = 0; k < Oscillator::kQueueLength; ++k) ASSERT_EQ(stretch->queue[k], single->queue[k]);
            }
        }
    }
}
