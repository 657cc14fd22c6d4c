#include <gtest/gtest.h>

#include "support/allocation_counter.h"
#include "voice_fixture.h"

using namespace param;

TEST(Allocation, RenderingAndSmoothingAllocateNothing) {
    auto heavy = kSquarePatch;
    for (const auto& [index, value] : {std::pair{kOscBWaveform, 2},
                                       {kOscSyncMode, 1},
                                       {kMixerNoise, 128},
                                       {kFilterMode, 1},
                                       {kFilterResonance, 200},
                                       {kFilterModulatorSelect, 1},
                                       {kShaperDepth, 200},
                                       {kShaperFilter, 3},
                                       {kPitchModulatorSelect, 3},
                                       {kWidthEnvelopeSelect, 0},
                                       {kWidthModulatorSelect, 3},
                                       {kPanModulatorSelect, 2}})
        heavy[index] = value;
    VoiceFixture plain, loaded(heavy);
    plain.strike(60);
    loaded.strike(64);
    startCountingAllocations();
    for (int i = 0; i < 20000; ++i) {
        if (i % 1000 == 0)
            for (int index : {kAmpOutput, kOscAPulseWidth, kFilterFrequency, kFilterResonance, kShaperFrequency})
                applyVoiceParameter(loaded.voice, loaded.tables, index, (i / 1000 * 37 + index) & 255, true);
        plain.frame();
        loaded.frame();
    }
    const long allocations = stopCountingAllocations();
    EXPECT_NE(loaded.voice.smoothing.head, nullptr);
    EXPECT_EQ(allocations, 0);
}
