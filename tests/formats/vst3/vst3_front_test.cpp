#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "../vst2/plugin_fixture.h"
#include "formats/vst3/host_parameters.h"
#include "formats/vst3/vst3_controller.h"
#include "formats/vst3/vst3_processor.h"
#include "formats/vst3/wide_text.h"
#include "instance/parameter_mapping.h"
#include "patch/parameter_table.h"
#include "support/allocation_counter.h"
#include "vst3_test_plugin.h"

namespace {

// Notes, a chord, bends both ways, All Notes Off and a program change, at frames that fall inside
// blocks of every size tried and on their edges.
const std::vector<TimedMidi> kPhrase = {
    {0, 0x90, 45, 110},   {600, 0x90, 57, 100},   {900, 0x80, 45, 0},  {1200, 0x90, 60, 90}, {1200, 0x90, 64, 80},
    {1536, 0xE0, 0, 96},  {2100, 0xE0, 127, 127}, {2700, 0xE0, 0, 64}, {3000, 0xC0, 5, 0},   {3001, 0x90, 72, 127},
    {4000, 0xB0, 123, 0}, {4096, 0x90, 48, 60},   {5000, 0x80, 48, 0}, {5100, 0x91, 50, 1},  {6000, 0x81, 50, 64},
};
constexpr int32_t kPhraseFrames = 8192;

std::vector<float> renderVst2(int32_t block) {
    auto plugin = makePlugin();
    plugin->setSampleRate(static_cast<float>(kSampleRate));
    plugin->resume();
    std::vector<float> out;
    for (int32_t start = 0; start < kPhraseFrames; start += block) {
        std::vector<VstMidiEvent> events;
        for (const TimedMidi& midi : kPhrase)
            if (midi.frame >= start && midi.frame < start + block)
                events.push_back(
                    midiEvent(static_cast<int32_t>(midi.frame - start), midi.status, midi.first, midi.second));
        sendEvents(*plugin, events);
        StereoBlock rendered = renderReplacing(*plugin, block);
        for (int32_t i = 0; i < block; ++i) {
            out.push_back(rendered.left[static_cast<size_t>(i)]);
            out.push_back(rendered.right[static_cast<size_t>(i)]);
        }
    }
    return out;
}

std::vector<float> renderVst3(int32_t block) {
    TestPlugin plugin;
    MidiTranslator translator(*plugin.controller, host_parameters::kProgram);
    std::vector<float> out;
    std::vector<float> left(static_cast<size_t>(block)), right(static_cast<size_t>(block));
    for (int32_t start = 0; start < kPhraseFrames; start += block) {
        EventList events;
        ParameterChanges changes;
        for (const TimedMidi& midi : kPhrase)
            if (midi.frame >= start && midi.frame < start + block) {
                EXPECT_TRUE(translator.add(midi, static_cast<int32_t>(midi.frame - start), events, changes));
            }
        plugin.process(block, left.data(), right.data(), &events, &changes);
        for (int32_t i = 0; i < block; ++i) {
            out.push_back(left[static_cast<size_t>(i)]);
            out.push_back(right[static_cast<size_t>(i)]);
        }
    }
    return out;
}

TEST(Vst3Front, RendersTheSameMidiToTheSameSamplesAsVst2) {
    for (int32_t block : {512, 64, 100}) {
        const std::vector<float> expected = renderVst2(block);
        const std::vector<float> rendered = renderVst3(block);
        ASSERT_EQ(expected.size(), rendered.size());
        ASSERT_NE(expected.end(), std::find_if(expected.begin(), expected.end(), [](float v) { return v != 0; }));
        EXPECT_EQ(0, std::memcmp(expected.data(), rendered.data(), expected.size() * sizeof(float)))
            << "block " << block;
    }
}

TEST(Vst3Front, ProcessAllocatesNothingAndFlagsSilence) {
    TestPlugin plugin;
    MidiTranslator translator(*plugin.controller, host_parameters::kProgram);
    std::vector<float> left(256), right(256);
    EventList events;
    ParameterChanges changes;
    translator.add({0, 0x90, 60, 100}, 10, events, changes);
    translator.add({0, 0xE0, 0, 80}, 20, events, changes);
    changes.add(0, 30, 0.25);
    changes.add(0, 90, 0.75);
    plugin.process(256, left.data(), right.data(), nullptr, nullptr);
    EXPECT_EQ(3u, plugin.silenceFlags);
    startCountingAllocations();
    plugin.process(256, left.data(), right.data(), &events, &changes);
    EXPECT_EQ(0, stopCountingAllocations());
    EXPECT_EQ(0u, plugin.silenceFlags);
    // The last change of the block holds.
    EXPECT_EQ(hostValueToStep(0.75f, parameterSteps(0)), plugin.processor->pluginInstance().parameterStep(0));
}

TEST(Vst3Front, StateCarriesEditedAndRenamedProgramsAndRefusesAnythingElse) {
    std::vector<uint8_t> saved;
    {
        TestPlugin plugin;
        plugin.setParameter(host_parameters::kProgram, 3 / 127.0);
        plugin.setParameter(0, 0.5);
        plugin.processor->pluginInstance().renameProgram("Renamed");
        MemoryStream stream;
        ASSERT_EQ(vst3::kResultOk, plugin.processor->getState(&stream));
        saved = stream.bytes;
    }
    TestPlugin plugin;
    const std::vector<uint8_t> fresh = plugin.processor->pluginInstance().saveState();
    std::vector<std::vector<uint8_t>> refused = {{}, {1, 2, 3}, std::vector<uint8_t>(saved.begin(), saved.end() - 1)};
    std::vector<uint8_t> flipped = saved;
    for (size_t i = 0; i < flipped.size(); i += 97) flipped[i] ^= 0x5A;
    refused.push_back(flipped);
    for (const auto& bytes : refused) {
        MemoryStream stream(bytes);
        EXPECT_EQ(vst3::kResultFalse, plugin.processor->setState(&stream));
        MemoryStream again(bytes);
        EXPECT_EQ(vst3::kResultFalse, plugin.controller->setComponentState(&again));
        EXPECT_EQ(fresh, plugin.processor->pluginInstance().saveState());
    }
    MemoryStream stream(saved);
    ASSERT_EQ(vst3::kResultOk, plugin.processor->setState(&stream));
    MemoryStream controllerStream(saved);
    ASSERT_EQ(vst3::kResultOk, plugin.controller->setComponentState(&controllerStream));
    EXPECT_EQ(saved, plugin.processor->pluginInstance().saveState());
    EXPECT_EQ(3, plugin.processor->pluginInstance().program());
    vst3::String128 name;
    ASSERT_EQ(vst3::kResultOk, plugin.controller->getProgramName(host_parameters::kProgramList, 3, name));
    char text[128];
    ASSERT_TRUE(fromWideText(text, name, 128));
    EXPECT_STREQ("Renamed", text);
    EXPECT_DOUBLE_EQ(host_parameters::fromStep(0, parameterSteps(0) / 2), plugin.controller->getParamNormalized(0));
    // The controller keeps no state of its own.
    MemoryStream nonEmpty({1});
    EXPECT_EQ(vst3::kResultFalse, plugin.controller->setState(&nonEmpty));
}

// Connected, the controller shows the processor's instance, and the host's changes reach it through
// the processor alone; unconnected, the controller edits an instance of its own.
TEST(Vst3Front, ConnectedControllerShowsTheProcessorsInstance) {
    TestPlugin plugin;
    EXPECT_EQ(&plugin.processor->pluginInstance(), &plugin.controller->pluginInstance());
    plugin.setParameter(7, 1.0);
    EXPECT_EQ(1.0, plugin.controller->getParamNormalized(7));
    plugin.controller->setParamNormalized(7, 0.0);
    EXPECT_EQ(1, plugin.processor->pluginInstance().parameterStep(7));
    plugin.setParameter(host_parameters::kProgram, 2 / 127.0);
    EXPECT_DOUBLE_EQ(2 / 127.0, plugin.controller->getParamNormalized(host_parameters::kProgram));

    Vst3Controller* alone = new Vst3Controller("", nullptr);
    alone->setParamNormalized(7, 1.0);
    EXPECT_EQ(1.0, alone->getParamNormalized(7));
    alone->release();
}

TEST(Vst3Front, ParametersShowTheInstancesTextsAndParseThemBack) {
    TestPlugin plugin;
    Vst3Controller& controller = *plugin.controller;
    ASSERT_EQ(kParamCount + 4, controller.getParameterCount());
    for (int32_t index = 0; index < kParamCount; ++index) {
        vst3::ParameterInfo info;
        ASSERT_EQ(vst3::kResultOk, controller.getParameterInfo(index, info));
        EXPECT_EQ(static_cast<vst3::ParamID>(index), info.id);
        EXPECT_EQ(parameterSteps(index) - 1, info.stepCount);
        EXPECT_TRUE(info.flags & vst3::ParameterInfo::kCanAutomate);
        EXPECT_DOUBLE_EQ(host_parameters::fromStep(info.id, parameterDefault(index)), info.defaultNormalizedValue);
        for (int step : {0, parameterSteps(index) / 2, parameterSteps(index) - 1}) {
            vst3::String128 wide;
            ASSERT_EQ(vst3::kResultOk,
                      controller.getParamStringByValue(info.id, host_parameters::fromStep(info.id, step), wide));
            char shown[128];
            char expected[128] = {};
            ASSERT_TRUE(fromWideText(shown, wide, 128));
            parameterValueText(expected, index, step);
            EXPECT_STREQ(expected, shown) << index;
            vst3::ParamValue parsed = -1;
            ASSERT_EQ(vst3::kResultOk, controller.getParamValueByString(info.id, wide, parsed)) << shown;
            int foundStep = -1;
            ASSERT_TRUE(PluginInstance::parseParameter(index, shown, foundStep));
            EXPECT_DOUBLE_EQ(host_parameters::fromStep(info.id, foundStep), parsed);
        }
    }
    vst3::ParameterInfo program;
    ASSERT_EQ(vst3::kResultOk, controller.getParameterInfo(host_parameters::kProgram, program));
    EXPECT_EQ(127, program.stepCount);
    EXPECT_EQ(vst3::ParameterInfo::kIsProgramChange | vst3::ParameterInfo::kIsList | vst3::ParameterInfo::kCanAutomate,
              program.flags);
    vst3::ParameterInfo beyond;
    EXPECT_EQ(vst3::kInvalidArgument, controller.getParameterInfo(kParamCount + 4, beyond));
    // Every MIDI parameter is hidden, read-only and bound from every channel.
    for (vst3::CtrlNumber number : {vst3::kPitchBend, vst3::CtrlNumber{123}, vst3::CtrlNumber{126}}) {
        for (int16_t channel : {0, 15}) {
            vst3::ParamID id = 0;
            ASSERT_EQ(vst3::kResultTrue, controller.getMidiControllerAssignment(0, channel, number, id));
            vst3::ParameterInfo info;
            ASSERT_EQ(vst3::kResultOk, controller.getParameterInfo(static_cast<int32_t>(id), info));
            EXPECT_EQ(vst3::ParameterInfo::kIsHidden | vst3::ParameterInfo::kIsReadOnly, info.flags);
        }
    }
    vst3::ParamID id = 0;
    EXPECT_EQ(vst3::kResultFalse, controller.getMidiControllerAssignment(0, 0, 7, id));
}

TEST(Vst3Front, ProgramListFollowsRenamesAndSelectsPrograms) {
    TestPlugin plugin;
    Vst3Controller& controller = *plugin.controller;
    vst3::UnitInfo unit;
    ASSERT_EQ(vst3::kResultOk, controller.getUnitInfo(0, unit));
    vst3::ProgramListInfo list;
    ASSERT_EQ(vst3::kResultOk, controller.getProgramListInfo(0, list));
    EXPECT_EQ(unit.programListId, list.id);
    EXPECT_EQ(128, list.programCount);
    plugin.setParameter(host_parameters::kProgram, 9 / 127.0);
    EXPECT_EQ(9, plugin.processor->pluginInstance().program());
    plugin.processor->pluginInstance().renameProgram("Nine");
    vst3::String128 name;
    ASSERT_EQ(vst3::kResultOk, controller.getProgramName(list.id, 9, name));
    char text[128];
    ASSERT_TRUE(fromWideText(text, name, 128));
    EXPECT_STREQ("Nine", text);
    vst3::String128 shown;
    ASSERT_EQ(vst3::kResultOk, controller.getParamStringByValue(host_parameters::kProgram, 9 / 127.0, shown));
    char shownText[128];
    ASSERT_TRUE(fromWideText(shownText, shown, 128));
    EXPECT_STREQ("Nine", shownText);
    EXPECT_EQ(vst3::kInvalidArgument, controller.getProgramName(list.id, 128, name));
}

// A program change on the audio thread reaches the host as output changes: the program and every
// parameter of the program, once.
TEST(Vst3Front, ProgramChangeIsReportedAsOutputChanges) {
    TestPlugin plugin;
    ParameterChanges input;
    input.add(host_parameters::kProgram, 0, 3 / 127.0);
    ParameterChanges output;
    float left[16], right[16];
    float* channels[2] = {left, right};
    vst3::AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    vst3::ProcessData data{};
    data.numSamples = 16;
    data.numOutputs = 1;
    data.outputs = &bus;
    data.inputParameterChanges = &input;
    data.outputParameterChanges = &output;
    plugin.processor->process(data);
    ASSERT_EQ(kProgramParamCount + 1, output.getParameterCount());
    EXPECT_EQ(host_parameters::kProgram, output.queues[0].id);
    EXPECT_DOUBLE_EQ(3 / 127.0, output.queues[0].points.at(0).second);
    PluginInstance& instance = plugin.processor->pluginInstance();
    for (int index = 0; index < kProgramParamCount; ++index)
        EXPECT_DOUBLE_EQ(host_parameters::fromStep(index, instance.parameterStep(index)),
                         output.queues[static_cast<size_t>(index) + 1].points.at(0).second);
    ParameterChanges again;
    data.inputParameterChanges = nullptr;
    data.outputParameterChanges = &again;
    plugin.processor->process(data);
    EXPECT_EQ(0, again.getParameterCount());
}

}  // namespace
