#include <gtest/gtest.h>

#include "dsp/filter.h"
#include "voice_fixture.h"

TEST(Filter, ResonanceDamping) {
    const struct {
        int value;
        int32_t damping;
    } rows[] = {{0, 2019305101}, {128, 504826275}, {255, 30812}};
    for (const auto& row : rows) EXPECT_EQ(resonanceDamping(row.value), row.damping) << "value " << row.value;
}

TEST(Filter, CutoffIndexIsLimitedToTheTable) {
    const struct {
        int32_t cutoff;
        int32_t keytrack;
        int32_t keyPosition;
        int32_t index;
    } rows[] = {
        {65535, 0, 0, 4095},  {65535, 16, 32 * 40, 4095}, {0, -16, 32 * 40, 0},
        {0, 16, -32 * 40, 0}, {32896, 0, 0, 2056},
    };
    for (const auto& row : rows) {
        Voice v;
        v.cutoff = row.cutoff;
        v.filterKeytrack = row.keytrack;
        v.keyPosition = row.keyPosition;
        EXPECT_EQ(cutoffIndex(v, sourcesOf(v), voice_render::reachOf(v.routing, routing::kCutoff)), row.index)
            << "cutoff " << row.cutoff << " keytrack " << row.keytrack;
    }
}

TEST(Filter, StrongResonanceRingsLongAndStaysBounded) {
    VoiceFixture f;
    Voice& v = f.voice;
    v.resonance = resonanceDamping(255);
    v.filterMode = kFilterBand;
    const int32_t coefficient = f.tables.cutoffCoefficient[2048];
    int32_t peakLate = 0;
    for (int i = 0; i < 20000; ++i) {
        const int32_t out = filterStep(v, i == 0 ? 1 << 25 : 0, coefficient);
        ASSERT_LE(std::abs(v.filterBand), 0x3FFFFFF * 2) << "sample " << i;
        if (i > 10000) peakLate = std::max(peakLate, std::abs(out));
    }
    EXPECT_GT(peakLate, 1 << 16);
}
