#include "engine_fixture.h"

#include <memory>
#include <vector>

#include "patch/parameter_table.h"

TEST_F(EngineTest, NoteOnWithVelocityZeroReleases) {
    engine().handleMidiMessage(noteOnMessage(60));
    ASSERT_TRUE(engine().isVoiceGateOn(7));
    engine().handleMidiMessage(noteOnMessage(60, 0));
    EXPECT_FALSE(engine().isVoiceGateOn(7));
    EXPECT_EQ(voice(7).envA.stage, Envelope::kRelease);
}

TEST_F(EngineTest, NoteNumbersOutsideOneTo127AreDropped) {
    engine().handleMidiMessage(noteOnMessage(0));
    // 0x80 is 128, the first value past the range. The counter staying at 0 shows that a dropped
    // note uses up no voice.
    engine().handleMidiMessage(midiMessage(0x90, 0x80, 100));
    EXPECT_EQ(engine().countSoundingVoices(), 0);
    EXPECT_EQ(engine().notes().nextVoice, 0);
}

TEST_F(EngineTest, EveryChannelPlaysAlike) {
    engine().handleMidiMessage(midiMessage(0x99, 60, 100));
    EXPECT_EQ(voiceOf(60), 7);
    EXPECT_TRUE(engine().isVoiceGateOn(7));
    engine().handleMidiMessage(midiMessage(0x8F, 60, 0));
    EXPECT_FALSE(engine().isVoiceGateOn(7));
}

TEST_F(EngineTest, PitchBendValues) {
    // The data bytes form 128 · high + low, centred on 8192 and spread over two semitones each
    // way. 64 and 0 give 8192, so no bend; 127 and 127 give 16383, which stops just short of +2.
    const struct {
        uint32_t low, high;
        float bend;
    } rows[] = {{0, 64, 0.0f}, {0, 0, -2.0f}, {127, 127, static_cast<float>((16383.0L / 8192 - 1) * 2)}};
    engine().handleMidiMessage(noteOnMessage(60));
    for (const auto& row : rows) {
        engine().handleMidiMessage(midiMessage(0xE3, row.low, row.high));
        EXPECT_EQ(engine().bend(), row.bend) << row.low << ", " << row.high;
    }
    engine().handleMidiMessage(midiMessage(0xE0, 0, 0));
    // Key 60 bent down by two semitones stands at 58, and 32 steps per semitone from note 48 make
    // 320. The held voice follows without a new strike.
    EXPECT_EQ(voice(7).keyPosition, (58 - 48) * 32);
}

TEST_F(EngineTest, AllNotesOffSilencesHeldChord) {
    // In the MIDI standard 126 also asks for mono mode; here it silences like 123 and the mode
    // stays poly.
    for (uint32_t controller : {123u, 126u}) {
        for (int note : {60, 64, 67}) engine().handleMidiMessage(noteOnMessage(note));
        render(32);
        engine().handleMidiMessage(midiMessage(0xB0, controller, 0));
        EXPECT_EQ(engine().countSoundingVoices(), 0) << controller;
        EXPECT_EQ(voiceOf(60), -1) << controller;
        for (int note : {60, 64, 67}) engine().handleMidiMessage(noteOffMessage(note));
        EXPECT_EQ(engine().countSoundingVoices(), 0) << controller;
        EXPECT_EQ(engine().notes().noteMode, NoteBookkeeping::kPoly) << controller;
    }
}

TEST_F(EngineTest, UnhandledMessagesChangeNothing) {
    engine().handleMidiMessage(noteOnMessage(60));
    const uint32_t messages[] = {
        midiMessage(0xB0, 7, 0),     // volume
        midiMessage(0xB0, 64, 127),  // sustain
        midiMessage(0xB0, 1, 127),   // modulation wheel
        midiMessage(0xA0, 60, 10),   // key pressure
        midiMessage(0xD0, 90),       // channel pressure
        midiMessage(0xFE, 0),        // active sensing
        midiMessage(0x45, 60, 100),  // data byte without status
    };
    for (uint32_t message : messages) {
        engine().handleMidiMessage(message);
        EXPECT_EQ(engine().countSoundingVoices(), 1) << std::hex << message;
        EXPECT_TRUE(engine().isVoiceGateOn(7)) << std::hex << message;
        EXPECT_EQ(engine().bend(), 0.0f) << std::hex << message;
        EXPECT_EQ(engine().currentProgram(), 0) << std::hex << message;
    }
}

TEST_F(EngineTest, ProgramChangeLeavesHostProgramValues) {
    engine().setParameterValue(param::kAmpOutput, 200, 0);
    engine().programs().program(5).value(param::kAmpOutput) = 50;
    engine().handleMidiMessage(noteOnMessage(60));
    engine().handleMidiMessage(midiMessage(0xC0, 5));
    EXPECT_EQ(engine().currentProgram(), 5);
    EXPECT_EQ(engine().getParameterValue(param::kAmpOutput, 0), 200);
    for (int v = 0; v < engine().voiceCount(); ++v) EXPECT_EQ(voice(v).program, 5) << "voice " << v;
    // The sounding note goes on with the new program's settings.
    EXPECT_TRUE(engine().isVoiceGateOn(7));
    // The level is the parameter value shifted up by 23 bits, so even 255 stays within a signed
    // 32-bit number.
    EXPECT_EQ(voice(7).outputLevel, 50 << 23);
}

// A data byte with its eighth bit set plays as its seven bits: the engine ends as the clean message leaves it.
TEST_F(EngineTest, DataBytesAreTakenAsSevenBits) {
    const struct {
        uint32_t dirty, clean;
    } rows[] = {
        {midiMessage(0xE0, 0xFF, 0xFF), midiMessage(0xE0, 0x7F, 0x7F)},  // pitch bend
        {midiMessage(0xC0, 0xB2), midiMessage(0xC0, 0x32)},              // program change
        {midiMessage(0x90, 60, 0xE4), midiMessage(0x90, 60, 0x64)},      // velocity
        {midiMessage(0xB0, 0xFB), midiMessage(0xB0, 0x7B)},              // controller 123 with bit 7
    };
    auto observe = [](SynthEngine& e, uint32_t message) {
        e.setParameterValue(param::kVelocityRoute, 1, 0);
        e.setParameterValue(param::kVelocityScale, 255, 0);
        e.handleMidiMessage(noteOnMessage(72));
        e.handleMidiMessage(message);
        return std::vector<float>{
            e.bend(), static_cast<float>(e.currentProgram()), static_cast<float>(e.voice(7).outputLevel),
            static_cast<float>(e.voice(6).outputLevel), static_cast<float>(e.countSoundingVoices())};
    };
    for (const auto& row : rows) {
        auto dirty = std::make_unique<SynthEngine>(), clean = std::make_unique<SynthEngine>();
        EXPECT_EQ(observe(*dirty, row.dirty), observe(*clean, row.clean)) << std::hex << row.dirty;
    }
}

// The fastest modulator with the steepest keytracking on the highest bent and transposed note asks for more
// speed than its phase step holds; it keeps the top speed.
TEST_F(EngineTest, HighestNoteAtFullSpeedKeepsTheTopModulatorSpeed) {
    for (const int index : {param::kBendRange, param::kTranspose})
        engine().setParameterValue(index, parameterSteps(index) - 1, 0);
    for (const int index : {param::kModASpeed, param::kModAKeytrack})
        engine().setParameterValue(index, parameterSteps(index) - 1, 0);
    engine().handleMidiMessage(noteOnMessage(127));
    engine().handleMidiMessage(midiMessage(0xE0, 0xFF, 0xFF));
    EXPECT_EQ(voice(7).modA.increment, INT32_MAX);
}
