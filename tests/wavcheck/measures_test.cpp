/*
 * Feeds sine tones of known frequency and amplitude to the measuring functions and checks the
 * figures against values worked out by hand. Tones are appended one after another to make level or
 * pitch changes, or summed sample by sample to make mixtures. Results are compared within
 * tolerances, as windows and spectra only approximate the ideal values.
 */
#include "measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 48000;

// Appends frames of a sine of the given frequency and amplitude.
void addTone(std::vector<float>& samples, size_t frames, double hz, double amplitude) {
    // Time runs from the start of the vector, so an appended tone takes its phase from its
    // position there and not from zero.
    const size_t start = samples.size();
    for (size_t i = 0; i < frames; ++i)
        samples.push_back(static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(start + i) / kRate)));
}

TEST(Measures, LevelOfASineInBothChannels) {
    std::vector<float> tone;
    addTone(tone, kRate, 1000, 0.5);
    const LevelFigures figures = measureLevel(tone, tone, 0, tone.size());
    // A sine's RMS is its amplitude over the square root of 2: 0.5 gives about -9.03 dB, with the
    // peak at -6.02 dB.
    EXPECT_NEAR(figures.rmsDb, 20 * std::log10(0.5 / std::sqrt(2.0)), 0.01);
    EXPECT_NEAR(figures.peakDb, 20 * std::log10(0.5), 0.01);
    EXPECT_LT(measureLevel(tone, tone, tone.size(), 100).rmsDb, -200) << "an empty range is silent";
}

TEST(Measures, EnvelopeFindsTheLoudestWindowAndTheFallToTheLast) {
    std::vector<float> swell;
    addTone(swell, 4800, 1000, 0.1);
    addTone(swell, 4800, 1000, 0.4);
    addTone(swell, 9600, 1000, 0.04);
    const EnvelopeFigures figures = measureEnvelope(swell, swell, 0, swell.size(), 480);
    EXPECT_EQ(figures.loudestAt, 4800u);
    // From amplitude 0.4 to 0.04 is a factor of ten, or 20 dB.
    EXPECT_NEAR(figures.lastBelowDb, 20.0, 0.1);
    // A range that starts late counts its frames from its own start.
    EXPECT_EQ(measureEnvelope(swell, swell, 2400, swell.size(), 480).loudestAt, 2400u);
    EXPECT_FALSE(figures.lastSilent);
    // Adds exactly one window of zeros, which becomes the last window.
    swell.resize(swell.size() + 480);
    const EnvelopeFigures ended = measureEnvelope(swell, swell, 0, swell.size(), 480);
    EXPECT_TRUE(ended.lastSilent);
    EXPECT_GT(ended.lastBelowDb, 200) << "a sound that ended has fallen by any amount";
}

TEST(Measures, EnergyShareBelowAFrequency) {
    struct Case {
        double low, high, share;
    };
    // Energy goes with the square of the amplitude: 1 and 0.5 give 1 / (1 + 0.25) = 0.8.
    for (const Case& c : {Case{1, 0, 1}, Case{1, 1, 0.5}, Case{0, 1, 0}, Case{1, 0.5, 0.8}}) {
        std::vector<float> low, mix;
        addTone(low, kRate / 2, 100, c.low);
        addTone(mix, kRate / 2, 1000, c.high);
        for (size_t i = 0; i < mix.size(); ++i) mix[i] += low[i];
        EXPECT_NEAR(energyShareBelow(mix, 0, mix.size(), kRate, 500), c.share, 0.01) << c.low << " and " << c.high;
    }
    EXPECT_EQ(energyShareBelow({}, 0, 100, kRate, 500), 0);
}

TEST(Measures, CentroidSpanFollowsAMovingSpectrumAndIgnoresNearSilence) {
    std::vector<float> steady, moving, fading;
    addTone(steady, kRate / 2, 1000, 0.5);
    addTone(moving, kRate / 4, 500, 0.5);
    addTone(moving, kRate / 4, 2000, 0.5);
    addTone(fading, kRate / 4, 1000, 0.5);
    addTone(fading, kRate / 4, 4000, 0.0005);
    EXPECT_NEAR(centroidSpan(steady, 0, steady.size(), kRate, 2048), 1.0, 0.02);
    // The span is a ratio: 2000 Hz over 500 Hz is 4.
    EXPECT_NEAR(centroidSpan(moving, 0, moving.size(), kRate, 2048), 4.0, 0.2);
    // The 4000 Hz part is 60 dB weaker; if it counted, the span would be near 4.
    EXPECT_NEAR(centroidSpan(fading, 0, fading.size(), kRate, 2048), 1.0, 0.05);
}

}  // namespace
