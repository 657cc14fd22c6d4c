#include "sound_likeness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 48000;

// Two seconds of a tone of a few harmonics; the second second is held at the gain given.
std::vector<float> tone(double hz, int harmonics, double laterGain) {
    std::vector<float> samples(2 * kRate);
    for (size_t i = 0; i < samples.size(); ++i) {
        double sum = 0;
        for (int h = 1; h <= harmonics; ++h)
            sum += std::sin(2 * std::numbers::pi * hz * h * static_cast<double>(i) / kRate) / h;
        samples[i] = static_cast<float>(0.3 * sum * (i < kRate ? 1 : laterGain));
    }
    return samples;
}

TEST(SpectrogramDistance, ShapeCountsAndOverallLevelDoesNot) {
    const std::vector<double> reference = logSpectrogram(tone(220, 8, 1), kRate);
    ASSERT_EQ(reference.size(), kSpectrogramBands * kSpectrogramFrames);
    std::vector<float> quieter = tone(220, 8, 1);
    for (float& sample : quieter) sample *= 0.1f;
    EXPECT_NEAR(spectrogramCorrelation(reference, logSpectrogram(quieter, kRate)), 1, 1e-6);
    const double otherCourse = spectrogramCorrelation(reference, logSpectrogram(tone(220, 8, 0.01), kRate));
    const double otherSpectrum = spectrogramCorrelation(reference, logSpectrogram(tone(220, 1, 1), kRate));
    const double otherPitch = spectrogramCorrelation(reference, logSpectrogram(tone(1760, 8, 1), kRate));
    for (const double correlation : {otherCourse, otherSpectrum, otherPitch}) EXPECT_LT(correlation, 0.95);
}

TEST(SpectrogramDistance, SilenceMatchesOnlySilence) {
    const std::vector<double> silence = logSpectrogram(std::vector<float>(kRate, 0.0f), kRate);
    EXPECT_EQ(spectrogramCorrelation(silence, silence), 1);
    EXPECT_EQ(spectrogramCorrelation(silence, logSpectrogram(tone(220, 8, 1), kRate)), 0);
}

}  // namespace
