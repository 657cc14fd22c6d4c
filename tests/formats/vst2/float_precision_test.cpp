#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <xmmintrin.h>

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

// A host thread that flushes denormals and rounds toward zero gets IEEE arithmetic inside, and its modes back.
TEST(FloatPrecisionGuard, SseModesAreStandardInsideAndTheHostsAfterwards) {
    constexpr uint32_t kHostModes = 0x8000 | 0x0040 | 0x6000;
    float inside = 0, sumInside = 0;
    uint32_t controlInside = 0, controlAfter = 0;
    std::thread thread([&] {
        _mm_setcsr(_mm_getcsr() | kHostModes);
        volatile float denormal = 0x1p-140f, half = 0.5f, third = 1.0f / 3;
        {
            FloatPrecisionGuard precision;
            controlInside = _mm_getcsr();
            inside = denormal * half;
            sumInside = third + 0x1p-26f;  // rounds up to nearest, down toward zero
        }
        controlAfter = _mm_getcsr();
        _mm_setcsr(controlAfter & ~kHostModes);
    });
    thread.join();
    EXPECT_EQ(controlInside & kHostModes, 0u);
    EXPECT_EQ(inside, 0x1p-141f);
    EXPECT_EQ(sumInside, std::nextafter(1.0f / 3, 1.0f));
    EXPECT_EQ(controlAfter & kHostModes, kHostModes);
}

}  // namespace
