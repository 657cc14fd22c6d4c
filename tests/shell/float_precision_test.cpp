#include <gtest/gtest.h>

#include <thread>

#include "platform/float_precision.h"

namespace {

// 1 + 2^-60 survives only with a 64-bit significand.
long double extendedResidue() {
    volatile long double one = 1;
    volatile long double tiny = 0x1p-60L;
    volatile long double sum = one + tiny;
    return sum - one;
}

uint16_t controlWord() {
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

TEST(FloatPrecisionGuard, NewThreadsComputeAtExtendedPrecisionAndKeepTheirSetting) {
    long double residue = 0;
    uint16_t before = 0, after = 0;
    std::thread thread([&] {
        before = controlWord();
        {
            FloatPrecisionGuard precision;
            residue = extendedResidue();
        }
        after = controlWord();
    });
    thread.join();
    EXPECT_EQ(residue, 0x1p-60L);
    EXPECT_EQ(before, after);
}

}  // namespace
