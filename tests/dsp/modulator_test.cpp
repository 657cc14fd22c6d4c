#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "dsp/modulator.h"

namespace {

constexpr uint32_t kCycle = 1000;  // ticks per cycle

Modulator makeModulator(int8_t shape, int width, int polarity = 0) {
    static const int16_t noise = 0;
    Modulator m;
    m.noise = &noise;
    m.shape = shape;
    m.setWidth(width);
    m.setPolarity(polarity);
    m.setSpeed(static_cast<int32_t>(4294967296.0 / kCycle));
    return m;
}

std::vector<int32_t> cycle(Modulator& m) {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < kCycle; ++i) {
        m.tick();
        out.push_back(m.output);
    }
    return out;
}

}  // namespace

TEST(Modulator, PulseAtHalfWidthIsHighThenLow) {
    Modulator m = makeModulator(kModPulse, 128);
    const auto out = cycle(m);
    EXPECT_EQ(out[10], 32767);
    EXPECT_EQ(out[kCycle / 2 - 10], 32767);
    EXPECT_EQ(out[kCycle / 2 + 10], -32767);
    EXPECT_EQ(out[kCycle - 10], -32767);
}

TEST(Modulator, PositivePolarityMakesPulseUnipolar) {
    Modulator m = makeModulator(kModPulse, 128, 1);
    const auto out = cycle(m);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), 0);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
}

TEST(Modulator, RampAtHalfWidthIsSymmetricTriangle) {
    Modulator m = makeModulator(kModRamp, 128);
    const auto out = cycle(m);
    for (uint32_t i = 1; i < kCycle / 2; ++i) ASSERT_NEAR(out[i - 1], out[kCycle - 1 - i], 2) << "tick " << i;
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 32000);
    EXPECT_LT(*std::min_element(out.begin(), out.end()), -32000);
}

TEST(Modulator, ExtremeWidthsGiveOppositeSawtooths) {
    // Counts rising steps over a cycle: a sawtooth rises (or falls) everywhere but at its jump.
    auto risingSteps = [](int width) {
        Modulator m = makeModulator(kModRamp, width);
        const auto out = cycle(m);
        int rising = 0;
        for (size_t i = 1; i < out.size(); ++i) rising += out[i] > out[i - 1];
        return rising;
    };
    for (int width : {0, 1}) EXPECT_GT(risingSteps(width), static_cast<int>(kCycle) - 10) << "width " << width;
    for (int width : {254, 255}) EXPECT_LT(risingSteps(width), 10) << "width " << width;
}

TEST(Modulator, DelayStartsFromSilenceAndRisesToFullScale) {
    for (int delay = 1; delay < 256; delay += 2) {
        Modulator m = makeModulator(kModPulse, 0);  // width 0 holds the pulse high
        m.setDelay(static_cast<uint32_t>(4 * delay * delay + 256));
        m.retrigger();
        m.tick();
        ASSERT_NEAR(m.output, 0, 2) << "delay " << delay;
        int32_t previous = m.output;
        while (m.delayCount != 0) {
            m.tick();
            ASSERT_GE(m.output, previous) << "delay " << delay;
            previous = m.output;
        }
        EXPECT_GT(previous, 32000) << "delay " << delay;
    }
}

TEST(Modulator, NoDelayLeavesOutputUnscaled) {
    Modulator m = makeModulator(kModPulse, 0);
    m.setDelay(256);
    m.retrigger();
    m.tick();
    EXPECT_EQ(m.output, 32767);
}

namespace {

// The frame-by-frame idle step the stretch-at-once form must reproduce.
void idleFramesOneByOne(Modulator& m, const int16_t* noiseValues, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        m.phase += static_cast<uint32_t>(m.increment);
        if (m.shape != kModStaircase && m.shape != kModRandom) continue;
        const auto q = static_cast<int8_t>((m.phase >> Modulator::kQuarterBit) & 1);
        if (q != m.lastQuarter) {
            m.randomBase = static_cast<int16_t>(m.randomState);
            m.randomState = noiseValues[i];
            m.lastQuarter = q;
        }
    }
}

}  // namespace

TEST(Modulator, IdleStretchMatchesIdleFrames) {
    std::mt19937 random(13);
    std::vector<int16_t> noiseValues(700);
    // Steps around a quarter and a whole cycle, the slowest and fastest, and random ones.
    const uint32_t specialSteps[] = {0,          1,          0x3FFFFFFF, 0x40000000,       0x40000001,
                                     0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x3FFFFFFF / 256, 0x40000000 / 256 + 1};
    for (int round = 0; round < 20000; ++round) {
        Modulator m;
        m.shape = static_cast<int8_t>(round % 2 ? static_cast<uint32_t>(kModRandom) : random() % 6);
        const uint32_t r = random();
        m.increment = static_cast<int32_t>(round % 4 == 0   ? specialSteps[r % std::size(specialSteps)]
                                           : round % 4 == 1 ? r >> (r % 31)
                                                            : r % (1u << 23));
        m.phase = round % 8 == 3 ? 0x40000000u * (r % 4) - r % 3 : static_cast<uint32_t>(random());
        m.lastQuarter = static_cast<int8_t>(random() % 2);
        m.randomState = static_cast<int32_t>(random() % 65536) - 32768;
        m.randomBase = static_cast<int16_t>(random());
        for (int16_t& value : noiseValues) value = static_cast<int16_t>(random());
        const int32_t frames = static_cast<int32_t>(round % 3 == 0 ? random() % 4 : random() % noiseValues.size());
        Modulator expected = m;
        idleFramesOneByOne(expected, noiseValues.data(), frames);
        m.idleTicks(noiseValues.data(), frames);
        ASSERT_EQ(m.phase, expected.phase) << "round " << round;
        ASSERT_EQ(m.lastQuarter, expected.lastQuarter) << "round " << round;
        ASSERT_EQ(m.randomState, expected.randomState) << "round " << round;
        ASSERT_EQ(m.randomBase, expected.randomBase) << "round " << round;
    }
}

TEST(Modulator, PeekedTicksMatchTicks) {
    const struct {
        int8_t shape;
        int width;
        int polarity;
        uint32_t phase;
        int32_t increment;
    } rows[] = {
        {kModPulse, 128, 0, 0, 0x01000000},         {kModPulse, 3, -1, 0xFFFFFF00, 0x7FFFFFFF},
        {kModRamp, 128, 0, 0x40000000, 0x00C00001}, {kModRamp, 254, 1, 0x12345678, -0x00A00000},
        {kModRamp, 1, -1, 0x80000000, 0x00010000},  {kModSine, 200, 0, 0xC0000000, 0x02000003},
        {kModSine, 60, 1, 0x00000001, -0x40000000},
    };
    constexpr int32_t kTicks = 300;
    for (const auto& row : rows) {
        Modulator m = makeModulator(row.shape, row.width, row.polarity);
        m.phase = row.phase;
        m.increment = row.increment;
        ASSERT_TRUE(m.canSkipTicks());
        int32_t peeked[kTicks];
        m.peekTicks(peeked, kTicks);
        Modulator ticked = m;
        for (int32_t k = 0; k < kTicks; ++k) {
            ticked.tick();
            ASSERT_EQ(peeked[k], ticked.output) << "shape " << int{row.shape} << " tick " << k;
        }
        m.skipTicks(kTicks);
        EXPECT_EQ(m.phase, ticked.phase) << "shape " << int{row.shape};
        EXPECT_EQ(m.output, ticked.output) << "shape " << int{row.shape};
    }
}

TEST(Modulator, SpeedBeyondThePhaseStepHoldsAtTheTop) {
    Modulator m = makeModulator(kModSine, 128);
    m.setSpeed(2930000);
    m.setKeyScale(1e4f);
    EXPECT_EQ(m.increment, INT32_MAX);
    m.setKeyScale(1.0f);
    EXPECT_EQ(m.increment, 2930000);
}

// A stretch of ticks that reads each frame's noise gives what ticks one by one give with the frame's noise behind
// the modulator's pointer, for the shapes that read the noise and for a fade in progress.
TEST(Modulator, StretchOfTicksMatchesTicksOneByOne) {
    std::mt19937 random(29);
    constexpr int32_t kTicks = 500;
    int16_t noiseValues[kTicks];
    for (int16_t& value : noiseValues) value = static_cast<int16_t>(random());
    const struct {
        int8_t shape;
        int polarity;
        uint32_t delay;
        int32_t increment;
    } rows[] = {
        {kModNoise, 0, 0, 0x00100000},      {kModNoise, 1, 3000, 0x7FFFFFFF},  {kModStaircase, 0, 0, 0x01000001},
        {kModStaircase, -1, 0, 0x50000000}, {kModRandom, 0, 800, 0x00800000},  {kModRandom, 1, 0, -0x03000000},
        {kModSine, 0, 400, 0x00C00000},     {kModPulse, -1, 2000, 0x00A00000},
    };
    for (const auto& row : rows) {
        int16_t frameNoise = 0;
        Modulator m = makeModulator(row.shape, 100, row.polarity);
        m.noise = &frameNoise;
        m.increment = row.increment;
        m.baseIncrement = row.increment;
        m.setDelay(row.delay);
        m.retrigger();
        Modulator ticked = m;
        int32_t outputs[kTicks];
        m.tickStretch(noiseValues, outputs, kTicks);
        for (int32_t k = 0; k < kTicks; ++k) {
            frameNoise = noiseValues[k];
            ticked.tick();
            ASSERT_EQ(outputs[k], ticked.output) << "shape " << int{row.shape} << " tick " << k;
        }
        EXPECT_EQ(m.noise, &frameNoise);
        EXPECT_EQ(m.phase, ticked.phase);
        EXPECT_EQ(m.randomState, ticked.randomState);
        EXPECT_EQ(m.randomBase, ticked.randomBase);
        EXPECT_EQ(m.fadeLevel, ticked.fadeLevel);
        EXPECT_EQ(m.delayCount, ticked.delayCount);
    }
}
