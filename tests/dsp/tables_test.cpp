/*
 * Pins down the data the voices are built on: the step correction table, the start of the noise
 * sequence and the rate tables for 48000 Hz. Some values are compared exactly and others within a
 * tolerance. The step table is shared by the whole process and keeps the arguments of its first
 * request, so each test here asks for (8, 8) first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/blep_table.h"
#include "dsp/noise_source.h"
#include "dsp/rate_tables.h"
#include "voice_fixture.h"

TEST(BlepTable, ResidualStepShape) {
    const float* t = BlepTable::get(8, 8);
    EXPECT_NEAR(t[0], 2.0f, 2e-5f);
    EXPECT_NEAR(t[127], 0.0f, 1e-6f);
    // The cubic at entry i reads entries i - 1 to i + 2, so the ends are repeated: entry -1 needs
    // t[-2], and entry 127 needs t[129].
    EXPECT_EQ(t[-2], t[0]);
    EXPECT_EQ(t[-1], t[0]);
    EXPECT_EQ(t[128], t[127]);
    EXPECT_EQ(t[129], t[127]);
    bool ringsBelowZero = false;
    for (int i = 64; i < 127; ++i) ringsBelowZero |= t[i] < 0;
    EXPECT_TRUE(ringsBelowZero);
}

TEST(BlepTable, LaterRequestsReturnTheFirstTable) {
    const float* first = BlepTable::get(8, 8);
    // Saved by value, since an equal pointer alone would not reveal a table rebuilt in place.
    const float entry40 = first[40];
    const float* second = BlepTable::get(4, 2);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second[40], entry40);
}

// The step insertion evaluates the stored segments in place of the four-point cubic through the table's
// entries; they agree on every offset only if each stored coefficient is the extended one exactly.
TEST(BlepTable, SegmentsHoldTheExtendedCubicExactly) {
    const float* t = BlepTable::get(8, 8);
    const CubicSegment* segments = BlepTable::segments(8, 8);
    for (int i = -1; i < BlepTable::kLength; ++i) {
        const long double ym1 = t[i - 1], y0 = t[i], y1 = t[i + 1], y2 = t[i + 2];
        // The cubic passes through y0 at x = 0 and y1 at x = 1. Entries 0, 0, 1, 1 give c1 = 0.5,
        // c2 = 1.5 and c3 = -1, which sum to 1.
        const long double c1 = (y1 - ym1) / 2;
        const long double c2 = (2 * y1 + ym1) - (5 * y0 + y2) / 2;
        const long double c3 = (3 * (y0 - y1) - ym1 + y2) / 2;
        const CubicSegment& segment = segments[i];
        EXPECT_EQ(segment.y0, y0) << "entry " << i;
        EXPECT_EQ(segment.c1, c1) << "entry " << i;
        EXPECT_EQ(segment.c2, c2) << "entry " << i;
        EXPECT_EQ(segment.c3, c3) << "entry " << i;
        // Offsets run from 0 to the largest float below 1.
        for (const float x : {0.0f, 0x1p-24f, 0.3f, 0.5f, 0.99999994f})
            EXPECT_EQ(segment.at(x), y0 + x * (c1 + x * (c2 + x * c3))) << "entry " << i << " at " << x;
    }
}

TEST(NoiseSource, FirstStepsFromTheInitialState) {
    struct Step {
        int k;
        int output;
    };
    // The index and output after each step, so a change to the initial state or the step rule
    // shows up here.
    const Step expected[] = {{2, -31013}, {3, 23781}, {5, -16868}, {2, 32207}, {3, -16169}, {3, -19978}};
    NoiseSource noise;
    for (int i = 0; i < 6; ++i) {
        noise.step();
        EXPECT_EQ(noise.index, expected[i].k) << "step " << i + 1;
        EXPECT_EQ(noise.output, expected[i].output) << "step " << i + 1;
    }
}

TEST(RateTables, ValuesAt48k) {
    const RateTables& t = tables48k();
    EXPECT_EQ(t.smoothingRate, 24.0f / 48000);
    EXPECT_NEAR(t.baseFrequency, 8.1758f, 1e-4f);
    EXPECT_NEAR(t.middleCIncrement, 261.6256f / 48000, 1e-7f);
    EXPECT_EQ(pitchRatio(t, 0), 1.0f);
    // 768 units make an octave, so a semitone is 64.
    EXPECT_NEAR(pitchRatio(t, 768), 2.0f, 2e-6f);
    EXPECT_NEAR(pitchRatio(t, -768), 0.5f, 1e-6f);
    // Half the note frequency is held at 0.09 of the rate from entry 3858 up.
    EXPECT_LT(t.cutoffCoefficient[3857], t.cutoffCoefficient[3858]);
    EXPECT_EQ(t.cutoffCoefficient[3858], t.cutoffCoefficient[4095]);
    // 0.09 of 48000 Hz is 4320 Hz, reached by a note of 8640 Hz.
    EXPECT_NEAR(t.cutoffCoefficient[4095], 2 * M_PI * 0.09 * 2147483647, 200);
    // One entry past the counted ones must exist and hold 0.
    EXPECT_EQ(t.cutoffCoefficient[kCutoffCoefficientCount], 0);
}
