#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "plugin_fixture.h"
#include "formats/vst2/plugin_entry.h"

namespace {

bool hostWasAsked(int32_t opcode) {
    const auto& calls = TestHost::calls();
    return std::find(calls.begin(), calls.end(), opcode) != calls.end();
}

TEST(PluginEntry, AHostAnsweringVersionZeroGetsNothing) {
    TestHost::version() = 0;
    EXPECT_EQ(createSynthEffect(TestHost::callback, nullptr), nullptr);
    TestHost::version() = 2;
    AEffect* effect = createSynthEffect(TestHost::callback, nullptr);
    TestHost::version() = 2400;
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(createSynthEffect(nullptr, nullptr), nullptr);
}

TEST(PluginEntry, TheRecordDescribesAHeadlessSynthesiser) {
    AEffect* effect = createSynthEffect(TestHost::callback, nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, fourCharacters('V', 's', 't', 'P'));
    EXPECT_EQ(effect->uniqueID, fourCharacters('b', 'r', 'e', 'l'));
    EXPECT_EQ(effect->uniqueID, 0x6272656C);
    EXPECT_EQ(effect->flags, effFlagsIsSynth | effFlagsCanReplacing);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->numParams, 80);
    EXPECT_EQ(effect->numPrograms, 128);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_EQ(effect->dispatcher(effect, effGetPlugCategory, 0, 0, nullptr, 0), kPlugCategSynth);
    EXPECT_EQ(effect->dispatcher(effect, effGetVendorVersion, 0, 0, nullptr, 0), 393216);
    EXPECT_EQ(effect->dispatcher(effect, effGetVstVersion, 0, 0, nullptr, 0), 2300);
    EXPECT_EQ(effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0), 0);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
}

TEST(PluginIdentity, TextsAreExact) {
    auto plugin = makePlugin();
    char text[256];
    EXPECT_TRUE(plugin->getEffectName(text));
    EXPECT_STREQ(text, "brel");
    EXPECT_TRUE(plugin->getEffectName(nullptr));
    EXPECT_TRUE(plugin->getVendorString(text));
    EXPECT_STREQ(text, "tolvenar");
    EXPECT_TRUE(plugin->getProductString(text));
    EXPECT_STREQ(text, "Brel Synth BETA 393216");
}

TEST(PluginIdentity, CanDoIsExactAndCaseSensitive) {
    const std::pair<const char*, int32_t> cases[] = {
        {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1},
        {"ReceiveVstEvents", -1},
        {"receiveVstTimeInfo", -1},
        {"receiveVstEvents ", -1},
        {"receiveVstEvent", -1},
        {"", -1},
    };
    auto plugin = makePlugin();
    for (const auto& [question, answer] : cases) {
        std::string text = question;
        EXPECT_EQ(plugin->canDo(text.data()), answer) << '"' << question << '"';
    }
    EXPECT_EQ(plugin->canDo(nullptr), -1);
}

TEST(PluginIdentity, OutputPropertiesNameTwoStereoPins) {
    auto plugin = makePlugin();
    for (int32_t index = 0; index < 3; ++index) {
        VstPinProperties pin;
        std::memset(&pin, 0x5A, sizeof pin);
        VstPinProperties untouched = pin;
        const bool answered = plugin->getOutputProperties(index, &pin);
        if (index == 2) {
            EXPECT_FALSE(answered);
            EXPECT_EQ(std::memcmp(&pin, &untouched, sizeof pin), 0);
            continue;
        }
        EXPECT_TRUE(answered);
        EXPECT_STREQ(pin.label, index == 0 ? "Brel 1" : "Brel 2");
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
        EXPECT_EQ(pin.arrangementType, untouched.arrangementType);
        EXPECT_EQ(std::memcmp(pin.shortLabel, untouched.shortLabel, sizeof pin.shortLabel), 0);
    }
}

TEST(PluginLifecycle, ConstructionAsksTheRateAndResumeAsksForMidi) {
    TestHost::calls().clear();
    auto plugin = makePlugin();
    EXPECT_TRUE(hostWasAsked(audioMasterGetSampleRate));
    EXPECT_FALSE(hostWasAsked(audioMasterWantMidi));
    EXPECT_EQ(plugin->getSampleRate(), 44100.0f) << "the SDK object keeps the host's answer";
    EXPECT_EQ(plugin->engine().sampleRate(), 48000.0f) << "the engine waits for setSampleRate";
    plugin->dispatcher(effMainsChanged, 0, 1, nullptr, 0);
    EXPECT_TRUE(hostWasAsked(audioMasterWantMidi));
}

TEST(PluginLifecycle, WithoutAHostTheSetupCallsAreSkipped) {
    SynthPlugin plugin(nullptr);
    EXPECT_EQ(plugin.getAeffect()->flags & effFlagsIsSynth, 0);
    EXPECT_EQ(plugin.getParameter(param::kNotelogic), 11.0f / 19.0f);
}

TEST(PluginLifecycle, SampleRatesMustBePositiveAndFinite) {
    auto plugin = makePlugin();
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        plugin->setSampleRate(rate);
        startBlock(*plugin);
        EXPECT_EQ(plugin->engine().sampleRate(), 48000.0f) << rate;
    }
    plugin->setSampleRate(44100);
    startBlock(*plugin);
    EXPECT_EQ(plugin->engine().sampleRate(), 44100.0f);
    EXPECT_EQ(plugin->getSampleRate(), 44100.0f);
}

TEST(PluginLifecycle, TheSameRateLeavesNotesSounding) {
    auto plugin = makePlugin();
    sendEvents(*plugin, {midiEvent(0, 0x90, 60, 100)});
    plugin->setSampleRate(48000);
    EXPECT_EQ(plugin->engine().countSoundingVoices(), 1);
    plugin->setSampleRate(44100);
    EXPECT_EQ(plugin->engine().countSoundingVoices(), 0);
}

}  // namespace
