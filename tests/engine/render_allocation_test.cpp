#include <cstdlib>
#include <new>
#include <vector>

#include "engine_fixture.h"

// Every allocation of this test program passes here; only the measured stretch is counted.
namespace {
bool countAllocations = false;
int allocationCount = 0;
} // namespace

// Kept out of line so that the compiler never pairs a caller's new with the free below.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (countAllocations)
        ++allocationCount;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST_F(EngineTest, AudioPathDoesNotAllocate)
{
    setNotelogic(19);
    engine().setParameterValue(33, 120, 0); // noise
    engine().setParameterValue(34, 1, 0);   // low-pass filter
    engine().setParameterValue(44, 100, 0); // waveshaper
    engine().setParameterValue(21, 2, 0);   // oscillator B ramp
    std::vector<float> left(512), right(512);

    countAllocations = true;
    allocationCount = 0;
    for (int note = 40; note < 56; ++note)
        engine().handleMidiMessage(noteOnMessage(note));
    for (int block = 0; block < 8; ++block) {
        engine().setParameterValue(37, 100 + block, 0); // smoothed cutoff on every sounding voice
        engine().renderBlock(left.data(), right.data(), 512);
        engine().handleMidiMessage(noteOffMessage(40 + block));
    }
    engine().setSampleRate(44100);
    setNotelogic(11);
    engine().renderBlock(left.data(), right.data(), 512);
    countAllocations = false;

    EXPECT_EQ(engine().countSoundingVoices(), 0);
    EXPECT_EQ(allocationCount, 0);
}
