#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "voice_fixture.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(Allocation, RenderingAndSmoothingAllocateNothing)
{
    auto heavy = kSquarePatch;
    for (const auto& [index, value] : {std::pair{21, 2}, {10, 1}, {33, 128}, {34, 1}, {38, 200}, {41, 1},
                                       {44, 200}, {45, 3}, {13, 3}, {17, 0}, {19, 3}, {5, 2}})
        heavy[index] = value;
    VoiceFixture plain, loaded(heavy);
    plain.strike(60);
    loaded.strike(64);
    const long before = allocations;
    for (int i = 0; i < 20000; ++i) {
        if (i % 1000 == 0)
            for (int index : {0, 16, 37, 38, 46})
                applyVoiceParameter(loaded.voice, loaded.tables, index, (i / 1000 * 37 + index) & 255, true);
        plain.frame();
        loaded.frame();
    }
    EXPECT_NE(loaded.voice.smoothing.head, nullptr);
    EXPECT_EQ(allocations - before, 0);
}
