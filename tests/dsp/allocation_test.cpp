#include <gtest/gtest.h>

#include "support/allocation_counter.h"
#include "voice_fixture.h"

TEST(Allocation, RenderingAndSmoothingAllocateNothing)
{
    auto heavy = kSquarePatch;
    for (const auto& [index, value] : {std::pair{21, 2}, {10, 1}, {33, 128}, {34, 1}, {38, 200}, {41, 1},
                                       {44, 200}, {45, 3}, {13, 3}, {17, 0}, {19, 3}, {5, 2}})
        heavy[index] = value;
    VoiceFixture plain, loaded(heavy);
    plain.strike(60);
    loaded.strike(64);
    startCountingAllocations();
    for (int i = 0; i < 20000; ++i) {
        if (i % 1000 == 0)
            for (int index : {0, 16, 37, 38, 46})
                applyVoiceParameter(loaded.voice, loaded.tables, index, (i / 1000 * 37 + index) & 255, true);
        plain.frame();
        loaded.frame();
    }
    const long allocations = stopCountingAllocations();
    EXPECT_NE(loaded.voice.smoothing.head, nullptr);
    EXPECT_EQ(allocations, 0);
}
