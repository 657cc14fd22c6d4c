/*
 * Counts heap allocations while the engine takes notes, parameter changes, a new sample rate and a
 * new voice count between rendered blocks, with noise, filter and shaper in use. The buffers exist
 * before counting starts.
 */
#include <vector>

#include "engine_fixture.h"
#include "support/allocation_counter.h"

TEST_F(EngineTest, AudioPathDoesNotAllocate) {
    setNotelogic(19);
    engine().setParameterValue(param::kMixerNoise, 120, 0);
    engine().setParameterValue(param::kFilterMode, kFilterLow, 0);
    engine().setParameterValue(param::kShaperDepth, 100, 0);
    engine().setParameterValue(param::kOscBWaveform, kWaveRamp, 0);
    std::vector<float> left(512), right(512);

    startCountingAllocations();
    for (int note = 40; note < 56; ++note) engine().handleMidiMessage(noteOnMessage(note));
    for (int block = 0; block < 8; ++block) {
        engine().setParameterValue(param::kFilterFrequency, 100 + block, 0);  // smoothed cutoff on every sounding voice
        engine().renderBlock(left.data(), right.data(), 512);
        engine().handleMidiMessage(noteOffMessage(40 + block));
    }
    engine().setSampleRate(44100);
    setNotelogic(11);
    engine().renderBlock(left.data(), right.data(), 512);
    // Counting ends before the first assertion, since the test framework may allocate by itself.
    const long allocations = stopCountingAllocations();

    EXPECT_EQ(engine().countSoundingVoices(), 0);
    EXPECT_EQ(allocations, 0);
}
