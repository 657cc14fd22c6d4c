#include "loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Appends seconds of a 997 Hz sine at a level in dBFS (of its peak).
void addTone(std::vector<float>& samples, int rate, double seconds, double levelDb) {
    const double amplitude = std::pow(10.0, levelDb / 20);
    const size_t start = samples.size();
    for (size_t i = 0; i < static_cast<size_t>(seconds * rate); ++i)
        samples.push_back(static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * 997 * static_cast<double>(start + i) / rate)));
}

TEST(Loudness, FilterAtFortyEightKilohertzHasThePublishedCoefficients) {
    const Biquad shelf = kWeightingShelf(48000), highPass = kWeightingHighPass(48000);
    EXPECT_NEAR(shelf.b0, 1.53512485958697, 1e-12);
    EXPECT_NEAR(shelf.b1, -2.69169618940638, 1e-12);
    EXPECT_NEAR(shelf.b2, 1.19839281085285, 1e-12);
    EXPECT_NEAR(shelf.a1, -1.69065929318241, 1e-12);
    EXPECT_NEAR(shelf.a2, 0.73248077421585, 1e-12);
    EXPECT_NEAR(highPass.a1, -1.99004745483398, 1e-10);
    EXPECT_NEAR(highPass.a2, 0.99007225036621, 1e-10);
}

TEST(Loudness, SineAt997HertzReadsItsLevel) {
    struct Case {
        const char* what;
        int rate;
        double levelDb;
        bool right;
        double lufs;
    };
    const Case cases[] = {
        {"full scale, one channel", 48000, 0, false, -3.01},
        {"-20 dBFS in both channels", 48000, -20, true, -20.0},
        {"-20 dBFS in both channels at 44.1 kHz", 44100, -20, true, -20.0},
        {"-40 dBFS in both channels", 48000, -40, true, -40.0},
    };
    for (const Case& c : cases) {
        std::vector<float> tone;
        addTone(tone, c.rate, 3, c.levelDb);
        const std::vector<float> right = c.right ? tone : std::vector<float>(tone.size(), 0.0f);
        EXPECT_NEAR(integratedLoudness(tone, right, c.rate), c.lufs, 0.02) << c.what;
    }
}

TEST(Loudness, GatesLeaveOutSilenceAndQuietPassages) {
    struct Case {
        const char* what;
        double secondLevelDb;
        double lufs;
        double tolerance;
    };
    // Two seconds at -20 dBFS, then two seconds at the second level.
    const Case cases[] = {
        // Of the 20 blocks that reach into the tone, the three that straddle its end hold 3/4, 1/2 and 1/4 of it.
        {"silence after the tone is below the gates", -300, -20 + 10 * std::log10(18.5 / 20), 0.02},
        // Counting the 17 blocks of the quiet passage would bring it to -23 LUFS.
        {"a passage 30 dB down is below the relative gate", -50, -20 + 10 * std::log10(18.5 / 20), 0.02},
        {"a passage 6 dB down counts", -26, -20 + 10 * std::log10((1 + std::pow(10.0, -0.6)) / 2), 0.1},
    };
    for (const Case& c : cases) {
        std::vector<float> tone;
        addTone(tone, 48000, 2, -20);
        addTone(tone, 48000, 2, c.secondLevelDb);
        EXPECT_NEAR(integratedLoudness(tone, tone, 48000), c.lufs, c.tolerance) << c.what;
    }
    EXPECT_EQ(integratedLoudness({}, {}, 48000), kSilentLoudness);
    const std::vector<float> silence(48000, 0.0f);
    EXPECT_EQ(integratedLoudness(silence, silence, 48000), kSilentLoudness);
    std::vector<float> faint;
    addTone(faint, 48000, 2, -75);
    EXPECT_EQ(integratedLoudness(faint, faint, 48000), kSilentLoudness) << "below the absolute gate";
}

}  // namespace
