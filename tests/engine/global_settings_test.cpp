#include <cmath>
#include <limits>

#include "engine_fixture.h"
#include "util/power.h"

namespace {

constexpr float kSmallestTune = static_cast<float>(1.0L / (255.0L * 255.0L));

float expectedPitchTarget(const SynthEngine& engine, float pitch) {
    const RateTables& t = engine.tables();
    return static_cast<float>(static_cast<long double>(power(t.semitoneRatio, pitch)) * t.baseFrequency / t.sampleRate);
}

}  // namespace

TEST_F(EngineTest, NewEngineIsPolyEightAtDefaultSettings) {
    EXPECT_EQ(engine().voiceCount(), 8);
    EXPECT_EQ(engine().notes().noteMode, NoteBookkeeping::kPoly);
    EXPECT_EQ(engine().notes().polyVoiceCount, 8);
    EXPECT_EQ(engine().transpose(), 0.0f);
    EXPECT_FLOAT_EQ(engine().tune(), kSmallestTune);
    EXPECT_EQ(engine().bendRange(), 2.0f);
    EXPECT_EQ(engine().bend(), 0.0f);
    EXPECT_EQ(engine().sampleRate(), 48000.0f);
    EXPECT_TRUE(engine().clipOutput());
    EXPECT_EQ(engine().currentProgram(), 0);
    const uint8_t defaults[] = {11, 32, 128, 96, 1, 0, 128, 128};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(engine().globalValues()[i], defaults[i]) << "global " << 72 + i;
    // Volume 96 is -18.55 dB on the six-decibels-per-doubling scale.
    EXPECT_NEAR(voice(0).masterGain / 2147483648.0, 0.1173, 0.0001);
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(voice(v).program, 0);
        EXPECT_FALSE(engine().isVoiceSounding(v));
    }
}

TEST_F(EngineTest, NotelogicSelectsModeAndPool) {
    struct Row {
        int step;
        uint8_t mode;
        int priority;
        int voices;
    };
    const Row rows[] = {
        {0, NoteBookkeeping::kMono, NoteBookkeeping::kLowest, 1},
        {3, NoteBookkeeping::kMono, NoteBookkeeping::kOldest, 1},
        {4, NoteBookkeeping::kPoly, -1, 1},
        {19, NoteBookkeeping::kPoly, -1, 16},
        {40, NoteBookkeeping::kPoly, -1, 16},  // beyond the step range: the pool holds 16 at most
    };
    for (const Row& row : rows) {
        setNotelogic(row.step);
        EXPECT_EQ(engine().notes().noteMode, row.mode) << "step " << row.step;
        if (row.priority >= 0) {
            EXPECT_EQ(engine().notes().monoPriority, row.priority) << "step " << row.step;
        }
        EXPECT_EQ(engine().voiceCount(), row.voices) << "step " << row.step;
        EXPECT_EQ(engine().notes().polyVoiceCount, row.voices) << "step " << row.step;
    }
}

TEST_F(EngineTest, NotelogicEndsNotesAndLoadsVoiceZerosProgram) {
    engine().programs().program(6).value(param::kAmpOutput) = 77;
    engine().loadProgramIntoVoice(0, 6);
    engine().handleMidiMessage(noteOnMessage(60));
    engine().handleMidiMessage(noteOnMessage(62));
    setNotelogic(2);
    EXPECT_EQ(engine().countSoundingVoices(), 0);
    EXPECT_EQ(engine().notes().noteToVoice[60], 0);
    EXPECT_EQ(engine().currentProgram(), 6);
    EXPECT_EQ(voice(0).program, 6);
    EXPECT_EQ(voice(0).outputLevel, 77 << 23);
}

TEST_F(EngineTest, TuneStepsAndPitchRefresh) {
    const struct {
        int step;
        float tune;
    } rows[] = {{0, -1.0f}, {127, -kSmallestTune}, {128, kSmallestTune}, {255, 1.0f}};
    for (const auto& row : rows) {
        engine().setParameterValue(param::kTune, row.step, 0);
        EXPECT_FLOAT_EQ(engine().tune(), row.tune) << "step " << row.step;
    }
    engine().handleMidiMessage(noteOnMessage(60));
    EXPECT_EQ(voice(7).pitchTarget, expectedPitchTarget(engine(), 61.0f));
    engine().setParameterValue(param::kTune, 0, 0);
    EXPECT_EQ(voice(7).pitchTarget, expectedPitchTarget(engine(), 59.0f));
}

TEST_F(EngineTest, TransposeShiftsSoundingVoices) {
    engine().handleMidiMessage(noteOnMessage(60));
    engine().setParameterValue(param::kTranspose, 44, 0);
    EXPECT_EQ(engine().transpose(), 12.0f);
    EXPECT_EQ(voice(7).pitchTarget, expectedPitchTarget(engine(), static_cast<float>(72.0L + kSmallestTune)));
    EXPECT_EQ(voice(7).keyPosition, (72 - 48) * 32);
}

TEST_F(EngineTest, VolumeEndsOfRange) {
    engine().setParameterValue(param::kVolume, 0, 0);
    for (int v = 0; v < engine().voiceCount(); ++v) EXPECT_EQ(voice(v).masterGain, 0) << "voice " << v;
    engine().setParameterValue(param::kVolume, 255, 0);
    for (int v = 0; v < engine().voiceCount(); ++v) EXPECT_EQ(voice(v).masterGain, 2147483647) << "voice " << v;
    // A rebuilt pool takes the stored volume again.
    setNotelogic(19);
    EXPECT_EQ(voice(15).masterGain, 2147483647);
}

TEST_F(EngineTest, BendRangeChangeKeepsHeldBend) {
    engine().handleMidiMessage(noteOnMessage(60));
    engine().handleMidiMessage(midiMessage(0xE0, 0, 0));
    const float pitch = voice(7).pitchTarget;
    engine().setParameterValue(param::kBendRange, 11, 0);
    EXPECT_EQ(engine().bendRange(), 12.0f);
    EXPECT_EQ(engine().bend(), -2.0f);
    EXPECT_EQ(voice(7).pitchTarget, pitch);
    engine().handleMidiMessage(midiMessage(0xE0, 0, 0));
    EXPECT_EQ(engine().bend(), -12.0f);
}

TEST_F(EngineTest, SameSampleRateChangesNothing) {
    engine().handleMidiMessage(noteOnMessage(60));
    render(16);
    const int32_t level = voice(7).envA.level;
    engine().setSampleRate(48000);
    EXPECT_TRUE(engine().isVoiceSounding(7));
    EXPECT_EQ(voice(7).envA.level, level);
    EXPECT_EQ(voiceOf(60), 7);
}

TEST_F(EngineTest, UnusableSampleRatesAreIgnored) {
    engine().handleMidiMessage(noteOnMessage(60));
    for (float rate :
         {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        engine().setSampleRate(rate);
        EXPECT_EQ(engine().sampleRate(), 48000.0f) << rate;
        EXPECT_TRUE(engine().isVoiceSounding(7)) << rate;
    }
}

TEST_F(EngineTest, NewSampleRateSilencesAndKeepsCurrentProgram) {
    engine().programs().program(3).value(param::kAmpOutput) = 100;
    engine().selectProgram(3);
    engine().handleMidiMessage(noteOnMessage(60));
    engine().handleMidiMessage(noteOnMessage(64));
    engine().setSampleRate(44100);
    EXPECT_EQ(engine().sampleRate(), 44100.0f);
    EXPECT_EQ(engine().tables().smoothingRate, 24 / 44100.0f);
    EXPECT_EQ(engine().countSoundingVoices(), 0);
    EXPECT_EQ(voiceOf(60), -1);
    EXPECT_EQ(engine().voiceCount(), 8);
    EXPECT_EQ(voice(0).masterGain, voice(7).masterGain);
    EXPECT_NE(voice(0).masterGain, 0);
    engine().handleMidiMessage(noteOnMessage(67));
    const int v = voiceOf(67);
    ASSERT_GE(v, 0);
    EXPECT_EQ(voice(v).program, 3);
    EXPECT_EQ(voice(v).outputLevel, 100 << 23);
    EXPECT_EQ(voice(v).pitchTarget, expectedPitchTarget(engine(), static_cast<float>(67.0L + kSmallestTune)));
}

TEST_F(EngineTest, NegativeProgramOnlyReloads) {
    engine().selectProgram(5);
    engine().programs().program(5).value(param::kAmpOutput) = 20;
    engine().loadProgramIntoVoice(2, 9);
    engine().selectProgram(-1);
    EXPECT_EQ(engine().currentProgram(), 5);
    for (int v = 0; v < engine().voiceCount(); ++v) {
        EXPECT_EQ(voice(v).program, 5) << "voice " << v;
        EXPECT_EQ(voice(v).outputLevel, 20 << 23) << "voice " << v;
    }
}

TEST_F(EngineTest, ProgramParameterStoresAndReachesItsVoices) {
    engine().loadProgramIntoVoice(3, 1);
    engine().setParameterValue(param::kPanOutput, 17, 129);  // program numbers wrap at 128
    EXPECT_EQ(engine().getParameterValue(param::kPanOutput, 1), 17);
    EXPECT_EQ(engine().programs().program(1).value(param::kPanOutput), 17);
    EXPECT_EQ(engine().getParameterValue(param::kPanOutput, 0), 128);
    // Silent voices take a smoothed value at once; only the voice playing program 1 is touched.
    engine().setParameterValue(param::kPanOutput, 17, 1);
    EXPECT_EQ(voice(3).panPosition, 17 << 8);
    EXPECT_EQ(voice(4).panPosition, 128 << 8);
}

TEST_F(EngineTest, ProgramParameterGlidesOnSoundingVoice) {
    engine().handleMidiMessage(noteOnMessage(60));
    engine().setParameterValue(param::kAmpOutput, 10, 0);
    EXPECT_EQ(voice(7).outputLevel, 255 << 23);
    ASSERT_NE(voice(7).smoothing.head, nullptr);
    EXPECT_EQ(voice(7).smoothing.head->target, 10 << 23);
    render(1);
    EXPECT_LT(voice(7).outputLevel, 255 << 23);
}

TEST_F(EngineTest, GlobalParametersReadBackAndOutOfRangeIgnored) {
    engine().setParameterValue(param::kVelocityScale, 300, 0);
    EXPECT_EQ(engine().getParameterValue(param::kVelocityScale, 0), 300 & 255);
    engine().setParameterValue(80, 5, 0);
    engine().setParameterValue(-1, 5, 0);
    EXPECT_EQ(engine().getParameterValue(80, 0), 0);
    EXPECT_EQ(engine().programs().program(0).value(param::kAmpOutput), 255);
}

TEST_F(EngineTest, ResetRestoresGlobalDefaults) {
    engine().setParameterValue(param::kTranspose, 40, 0);
    engine().setParameterValue(param::kNotelogic, 2, 0);
    engine().handleMidiMessage(midiMessage(0xE0, 0, 0));
    engine().handleMidiMessage(noteOnMessage(60));
    engine().reset();
    EXPECT_EQ(engine().transpose(), 0.0f);
    EXPECT_EQ(engine().bend(), 0.0f);
    EXPECT_EQ(engine().voiceCount(), 8);
    EXPECT_EQ(engine().notes().heldCount, 0);
    EXPECT_EQ(engine().countSoundingVoices(), 0);
    EXPECT_EQ(engine().globalValues()[0], 11);
}
