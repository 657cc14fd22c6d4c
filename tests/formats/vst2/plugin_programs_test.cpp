#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "patch/program_store.h"
#include "patch/store_lock.h"
#include "plugin_fixture.h"

namespace {

// A host buffer with a fill byte that shows how far the plug-in wrote.
struct HostText {
    HostText() { std::memset(bytes, 0x5A, sizeof bytes); }
    std::string text() const { return std::string(bytes, strnlen(bytes, sizeof bytes)); }
    char bytes[256];
};

// Changes the programs the way the editor's file commands do.
template <class Change>
void changeStore(SynthPlugin& plugin, Change change) {
    StoreLockGuard guard(&plugin.controller().programLock());
    change(plugin.controller().programs());
}

TEST(PluginPrograms, NamesAreCutToTheHostsProgramNameBuffer) {
    auto plugin = makePlugin();
    std::string longName(200, 'n');
    plugin->setProgramName(longName.data());
    startBlock(*plugin);
    EXPECT_EQ(std::strlen(plugin->engine().programs().program(0).name()), 127u) << "stored names are cut to 127";
    HostText name;
    plugin->getProgramName(name.bytes);
    EXPECT_EQ(name.text(), std::string(23, 'n'));
    HostText indexed;
    EXPECT_TRUE(plugin->getProgramNameIndexed(0, 0, indexed.bytes));
    EXPECT_EQ(indexed.text(), std::string(23, 'n'));
}

TEST(PluginPrograms, IndexedNamesUseTheCurrentProgramBelowZero) {
    auto plugin = makePlugin();
    char fifth[] = "Fifth";
    plugin->setProgram(5);
    plugin->setProgramName(fifth);
    plugin->setProgram(0);
    HostText text;
    EXPECT_TRUE(plugin->getProgramNameIndexed(0, 5, text.bytes));
    EXPECT_EQ(text.text(), "Fifth");
    EXPECT_TRUE(plugin->getProgramNameIndexed(0, 133, text.bytes)) << "program numbers wrap at 128";
    EXPECT_EQ(text.text(), "Fifth");
    EXPECT_TRUE(plugin->getProgramNameIndexed(0, -1, text.bytes));
    EXPECT_EQ(text.text(), "Square");
    EXPECT_TRUE(plugin->getProgramNameIndexed(0, 0, nullptr));
}

TEST(PluginPrograms, SetProgramSwitchesTheHostAndTheEngineProgram) {
    auto plugin = makePlugin();
    changeStore(*plugin, [](ProgramStore& store) { store.program(7).value(param::kAmpOutput) = 0; });
    plugin->setProgram(7);
    EXPECT_EQ(plugin->getProgram(), 7);
    startBlock(*plugin);
    EXPECT_EQ(plugin->engine().currentProgram(), 7);
    EXPECT_EQ(plugin->getParameter(param::kAmpOutput), 0.0f);
    EXPECT_EQ(plugin->dispatcher(effSetProgram, 0, 200, nullptr, 0), 0);
    EXPECT_EQ(plugin->dispatcher(effSetProgram, 0, -1, nullptr, 0), 0);
    EXPECT_EQ(plugin->getProgram(), 7) << "numbers outside the bank are ignored";
}

TEST(PluginPrograms, CopyProgramCopiesTheCurrentProgram) {
    auto plugin = makePlugin();
    char name[] = "Lead";
    plugin->setProgramName(name);
    plugin->setParameter(param::kFilterFrequency, 1.0f);
    EXPECT_FALSE(plugin->copyProgram(-1));
    EXPECT_TRUE(plugin->copyProgram(3));
    EXPECT_EQ(plugin->getProgram(), 0);
    startBlock(*plugin);
    EXPECT_STREQ(plugin->engine().programs().program(3).name(), "Lead");
    EXPECT_EQ(plugin->engine().programs().program(3).value(param::kFilterFrequency), 255);
}

TEST(PluginParameterTexts, HostBuffersGetWholeTerminatedTexts) {
    const struct {
        int32_t index;
        const char* name;
        const char* display;
    } cases[] = {
        {param::kDetuneModulatorSelect, "Osc B Detune Modulator Select", "Off"},
        {param::kOscSyncMode, "Oscillator Osc Sync Mode", "Off"},
        {param::kNotelogic, "Notelogic", "Poly 8"},
        {param::kVolume, "Volume", "18.54 dB"},
        {param::kFilterFrequency, "Filter Frequency", "00008.18 Hz"},
        {kParamCount, "Undefined", "Undefined"},
    };
    auto plugin = makePlugin();
    for (const auto& c : cases) {
        HostText name, display, label;
        plugin->getParameterName(c.index, name.bytes);
        plugin->getParameterDisplay(c.index, display.bytes);
        plugin->getParameterLabel(c.index, label.bytes);
        EXPECT_EQ(name.text(), c.name) << c.index;
        EXPECT_EQ(display.text(), c.display) << c.index;
        EXPECT_EQ(label.text(), "") << c.index;
    }
}

TEST(PluginParameterTexts, DisplaysFollowTheValueJustSet) {
    auto plugin = makePlugin();
    plugin->setParameter(param::kNotelogic, 3.0f / 19);
    HostText display;
    plugin->getParameterDisplay(72, display.bytes);
    EXPECT_EQ(display.text(), "Mono Oldest");
}

TEST(PluginParameterTexts, AnUnwrittenDisplayReadsEmpty) {
    auto plugin = makePlugin();
    // Waveform 7 comes only from files and has no text.
    changeStore(*plugin, [](ProgramStore& store) { store.program(0).value(param::kOscAWaveform) = 7; });
    HostText display;
    plugin->getParameterDisplay(15, display.bytes);
    EXPECT_EQ(display.text(), "");
}

}  // namespace
