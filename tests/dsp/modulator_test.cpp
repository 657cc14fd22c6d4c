#include <gtest/gtest.h>

#include <algorithm>

#include "dsp/modulator.h"

namespace {

constexpr uint32_t kCycle = 1000; // ticks per cycle

Modulator makeModulator(int8_t shape, int width, int polarity = 0)
{
    static const int16_t noise = 0;
    Modulator m;
    m.noise = &noise;
    m.shape = shape;
    m.setWidth(width);
    m.setPolarity(polarity);
    m.setSpeed(static_cast<int32_t>(4294967296.0 / kCycle));
    return m;
}

std::vector<int32_t> cycle(Modulator& m)
{
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < kCycle; ++i) {
        m.tick();
        out.push_back(m.output);
    }
    return out;
}

} // namespace

TEST(Modulator, PulseAtHalfWidthIsHighThenLow)
{
    Modulator m = makeModulator(kModPulse, 128);
    const auto out = cycle(m);
    EXPECT_EQ(out[10], 32767);
    EXPECT_EQ(out[kCycle / 2 - 10], 32767);
    EXPECT_EQ(out[kCycle / 2 + 10], -32767);
    EXPECT_EQ(out[kCycle - 10], -32767);
}

TEST(Modulator, PositivePolarityMakesPulseUnipolar)
{
    Modulator m = makeModulator(kModPulse, 128, 1);
    const auto out = cycle(m);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), 0);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
}

TEST(Modulator, RampAtHalfWidthIsSymmetricTriangle)
{
    Modulator m = makeModulator(kModRamp, 128);
    const auto out = cycle(m);
    for (uint32_t i = 1; i < kCycle / 2; ++i)
        ASSERT_NEAR(out[i - 1], out[kCycle - 1 - i], 2) << "tick " << i;
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 32000);
    EXPECT_LT(*std::min_element(out.begin(), out.end()), -32000);
}

TEST(Modulator, ExtremeWidthsGiveOppositeSawtooths)
{
    // Counts rising steps over a cycle: a sawtooth rises (or falls) everywhere but at its jump.
    auto risingSteps = [](int width) {
        Modulator m = makeModulator(kModRamp, width);
        const auto out = cycle(m);
        int rising = 0;
        for (size_t i = 1; i < out.size(); ++i)
            rising += out[i] > out[i - 1];
        return rising;
    };
    for (int width : {0, 1})
        EXPECT_GT(risingSteps(width), static_cast<int>(kCycle) - 10) << "width " << width;
    for (int width : {254, 255})
        EXPECT_LT(risingSteps(width), 10) << "width " << width;
}

TEST(Modulator, DelayStartsFromSilenceAndRisesToFullScale)
{
    for (int delay = 1; delay < 256; delay += 2) {
        Modulator m = makeModulator(kModPulse, 0); // width 0 holds the pulse high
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

TEST(Modulator, NoDelayLeavesOutputUnscaled)
{
    Modulator m = makeModulator(kModPulse, 0);
    m.setDelay(256);
    m.retrigger();
    m.tick();
    EXPECT_EQ(m.output, 32767);
}
