#include <vector>

#include "engine_fixture.h"
#include "support/allocation_counter.h"

TEST_F(EngineTest, AudioPathDoesNotAllocate)
{
    setNotelogic(19);
    engine().setParameterValue(33, 120, 0); // noise
    engine().setParameterValue(34, 1, 0);   // low-pass filter
    engine().setParameterValue(44, 100, 0); // waveshaper
    engine().setParameterValue(21, 2, 0);   // oscillator B ramp
    std::vector<float> left(512), right(512);

    startCountingAllocations();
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
    const long allocations = stopCountingAllocations();

    EXPECT_EQ(engine().countSoundingVoices(), 0);
    EXPECT_EQ(allocations, 0);
}
