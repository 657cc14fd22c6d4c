#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/page_switcher.h"
#include "formats/vst2/vst2_editor.h"
#include "editor/panel.h"
#include "editor/slider.h"
#include "patch/parameter_table.h"
#include "synth_editor_fixture.h"

namespace {

// The group panels (and other panels) of a page, in the order they were added.
std::vector<Panel*> panelsOf(Panel* page) {
    std::vector<Panel*> panels;
    for (int32_t i = 0; i < page->childCount; ++i) {
        if (auto* panel = dynamic_cast<Panel*>(page->children[i])) panels.push_back(panel);
    }
    return panels;
}

std::string titleOf(const Panel* panel) { return panel->title ? std::string(panel->title.get()) : std::string(); }

// Window points of the command controls.
constexpr Point kClear{50, 315};
constexpr Point kProgramLoad{460, 278};
constexpr Point kProgramSave{460, 290};
constexpr Point kBankLoad{460, 320};
constexpr Point kBankSave{460, 332};
constexpr Point kOscTab{170, 270};
constexpr Point kControlTab{360, 270};
constexpr Point kFirstSlider{20, 30};
// Below the last group of page 0.
constexpr Point kPageBackground{250, 240};

std::string tempPath(const char* name) { return ::testing::TempDir() + name; }

}  // namespace

TEST(SynthEditorTest, PagesPlaceEveryGroupAndSlider) {
    struct PageRow {
        std::vector<std::string> titles;
        std::vector<int32_t> tops;
    };
    const PageRow pages[] = {
        {{"Amplitude", "Panning", "Oscillator"}, {12, 57, 102}},
        {{"Oscillator A", "Osc A Width", "Oscillator B", "Osc B Detune"}, {12, 57, 102, 162}},
        {{"Mixer", "Filter", "Waveshaper"}, {12, 57, 132}},
        {{"Envelope A", "Envelope B", "Modulator A", "Modulator B"}, {12, 72, 132, 192}},
        {{"Notelogic", "Synthesizer"}, {12, 80}},
    };
    // The first parameter of every group, and the end of the table.
    const int groupStarts[] = {param::kAmpOutput,
                               param::kPanOutput,
                               param::kGlideSwitch,
                               param::kOscAWaveform,
                               param::kWidthEnvelopeSelect,
                               param::kOscBWaveform,
                               param::kDetuneEnvelopeSelect,
                               param::kMixerOscA,
                               param::kFilterMode,
                               param::kShaperMode,
                               param::kEnvAAttack,
                               param::kEnvBAttack,
                               param::kModASpeed,
                               param::kModBSpeed,
                               param::kNotelogic,
                               kParamCount};
    SynthEditorFixture f;
    std::vector<Panel*> groups;
    for (int32_t n = 0; n < kEditorPageCount; ++n) {
        std::vector<Panel*> panels = panelsOf(f.editor->pages()->page(n));
        ASSERT_EQ(panels.size(), pages[n].tops.size()) << "page " << n;
        for (size_t k = 0; k < panels.size(); ++k) {
            EXPECT_EQ(titleOf(panels[k]), pages[n].titles[k]) << "page " << n;
            EXPECT_EQ(panels[k]->rect.top, pages[n].tops[k]) << pages[n].titles[k];
        }
        for (Panel* panel : panels) {
            if (titleOf(panel) != "Synthesizer") groups.push_back(panel);
        }
    }
    ASSERT_EQ(groups.size(), 15u);
    for (size_t g = 0; g < groups.size(); ++g) {
        const Panel* group = groups[g];
        const int count = groupStarts[g + 1] - groupStarts[g];
        EXPECT_EQ(group->rect.height(), 37 + 15 * ((count - 1) / 4)) << titleOf(group);
        EXPECT_EQ(group->childCount, count) << titleOf(group);
        for (int i = groupStarts[g]; i < groupStarts[g + 1]; ++i) {
            const ValueControl* slider = f.editor->parameterControl(i);
            ASSERT_NE(slider, nullptr) << "parameter " << i;
            const int place = i - groupStarts[g];
            EXPECT_EQ(slider->rect, (Rect{8 + 122 * (place % 4), group->rect.top + 13 + 15 * (place / 4),
                                          128 + 122 * (place % 4), group->rect.top + 26 + 15 * (place / 4)}))
                << "parameter " << i;
            EXPECT_EQ(slider->tag, i);
            EXPECT_EQ(slider->steps, static_cast<uint32_t>(parameterSteps(i))) << "parameter " << i;
            EXPECT_FLOAT_EQ(slider->value, f.plugin->getParameter(i)) << "parameter " << i;
        }
    }
}

TEST(SynthEditorTest, GroupColoursTintBordersAndHandles) {
    struct ColourRow {
        int group;
        uint32_t colour;
        uint32_t border;
        uint32_t handle;
    };
    const ColourRow rows[] = {
        {0, 0xFF0000, 0x7F0000, 0xFF8080},  {1, 0xFF6600, 0x7F3300, 0xFFB380},  {2, 0xFFCC00, 0x7F6600, 0xFFE680},
        {3, 0xCCFF00, 0x667F00, 0xE6FF80},  {4, 0x66FF00, 0x337F00, 0xB3FF80},  {5, 0x00FF00, 0x007F00, 0x80FF80},
        {6, 0x00FF66, 0x007F33, 0x80FFB3},  {7, 0x00FFCC, 0x007F66, 0x80FFE6},  {8, 0x00CCFF, 0x00667F, 0x80E6FF},
        {9, 0x0066FF, 0x00337F, 0x80B3FF},  {10, 0x0000FF, 0x00007F, 0x8080FF}, {11, 0x6600FF, 0x33007F, 0xB380FF},
        {12, 0xCC00FF, 0x66007F, 0xE680FF}, {13, 0xFF00CC, 0x7F0066, 0xFF80E6}, {-1, 0xFFFFFF, 0x7F7F7F, 0xFFFFFF},
    };
    SynthEditorFixture f;
    std::vector<Panel*> groups;
    for (int32_t n = 0; n < kEditorPageCount; ++n) {
        for (Panel* panel : panelsOf(f.editor->pages()->page(n))) groups.push_back(panel);
    }
    for (size_t k = 0; k < std::size(rows); ++k) {
        const ColourRow& row = rows[k];
        EXPECT_EQ(groupColour(row.group), row.colour) << "group " << row.group;
        EXPECT_EQ(groups[k]->borderColour, row.border) << "group " << row.group;
        EXPECT_EQ(groups[k]->backgroundColour, 0x606060u);
        auto* firstSlider = dynamic_cast<Slider*>(groups[k]->children[0]);
        ASSERT_NE(firstSlider, nullptr);
        EXPECT_EQ(firstSlider->handleColour, row.handle) << "group " << row.group;
    }
}

TEST(SynthEditorTest, ClearResetsTheCurrentProgram) {
    SynthEditorFixture f;
    f.plugin->setProgram(4);
    f.plugin->setParameter(param::kAmpOutput, 1.0f);
    ASSERT_FLOAT_EQ(f.editor->parameterControl(param::kAmpOutput)->value, 1.0f);

    EXPECT_TRUE(f.click(kClear));
    EXPECT_EQ(f.statusLine(0), "Cleared Program!");
    EXPECT_EQ(f.statusLine(1), "#5");
    const float fresh = static_cast<float>(parameterDefault(param::kAmpOutput)) /
                        static_cast<float>(parameterSteps(param::kAmpOutput) - 1);
    EXPECT_FLOAT_EQ(f.plugin->getParameter(param::kAmpOutput), fresh);
    EXPECT_FLOAT_EQ(f.editor->parameterControl(param::kAmpOutput)->value, fresh);
    EXPECT_EQ(f.hostCalls(audioMasterBeginEdit, kClearTag), 1);
    EXPECT_EQ(f.hostCalls(audioMasterEndEdit, kClearTag), 1);
    EXPECT_EQ(f.hostCalls(audioMasterUpdateDisplay, 0), 1);
}

TEST(SynthEditorTest, FileCommandsReportTheirOutcome) {
    const std::string foreign = tempPath("foreign.mkzb");
    {
        std::FILE* file = std::fopen(foreign.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("XXXXsome bytes that are no bank", file);
        std::fclose(file);
    }
    const std::string bank = tempPath("editor_bank.mkzb");
    const std::string instrument = tempPath("editor_instrument.mkzi");
    std::remove(bank.c_str());
    std::remove(instrument.c_str());
    struct CommandRow {
        const char* name;
        Point button;
        std::string openPath;
        std::string savePath;
        const char* line1;
        const char* line2;
    };
    const CommandRow rows[] = {
        {"foreign bank", kBankLoad, foreign, "", "Load Failed!", "#3001 Oh No :O !"},
        {"cancelled bank load", kBankLoad, "", "", "Load Failed!", "#1000 Oh No :O !"},
        {"cancelled bank save", kBankSave, "", "", "Save Failed!", "#0001 Oh No :O !"},
        {"cancelled program load", kProgramLoad, "", "", "Load Failed!", "#1000 Oh No :O !"},
        {"cancelled program save", kProgramSave, "", "", "Save Failed!", "#0001 Oh No :O !"},
        {"bank save", kBankSave, "", bank, "Saved Bank", "Hurrah!"},
        {"bank load", kBankLoad, bank, "", "Loaded Bank", "Hurrah!"},
        {"program save", kProgramSave, "", instrument, "Saved Instrument", "Square"},
        {"program load", kProgramLoad, instrument, "", "Loaded Instrument", "Square"},
    };
    SynthEditorFixture f;
    for (const CommandRow& row : rows) {
        f.dialog.openPath = row.openPath;
        f.dialog.savePath = row.savePath;
        const int asked = f.dialog.asked;
        EXPECT_TRUE(f.click(row.button)) << row.name;
        EXPECT_EQ(f.dialog.asked, asked + 1) << row.name;
        EXPECT_EQ(f.statusLine(0), row.line1) << row.name;
        EXPECT_EQ(f.statusLine(1), row.line2) << row.name;
    }
    EXPECT_TRUE(f.dialog.callsWentThrough);
    std::remove(foreign.c_str());
    std::remove(bank.c_str());
    std::remove(instrument.c_str());
}

TEST(SynthEditorTest, LoadingAnInstrumentRefreshesTheSliders) {
    const std::string instrument = tempPath("refresh.mkzi");
    SynthEditorFixture f;
    f.plugin->setParameter(param::kAmpOutput, 1.0f);
    f.dialog.savePath = instrument;
    f.click(kProgramSave);
    f.plugin->setParameter(param::kAmpOutput, 0.0f);
    f.editor->update();
    ASSERT_FLOAT_EQ(f.editor->parameterControl(param::kAmpOutput)->value, 0.0f);

    f.dialog.openPath = instrument;
    f.click(kProgramLoad);
    EXPECT_EQ(f.statusLine(0), "Loaded Instrument");
    EXPECT_FLOAT_EQ(f.plugin->getParameter(param::kAmpOutput), 1.0f);
    f.editor->update();
    EXPECT_FLOAT_EQ(f.editor->parameterControl(param::kAmpOutput)->value, 1.0f);
    std::remove(instrument.c_str());
}

TEST(SynthEditorTest, SlidersShowNameAndDisplay) {
    SynthEditorFixture f;
    char name[128];
    hostParameterName(name, param::kAmpOutput);
    ASSERT_EQ(std::string(name).rfind("Amplitude ", 0), 0u);

    // Far left of the first slider, which starts at full level: the drag sets the value to 0.
    EXPECT_TRUE(f.click({9, 30}));
    EXPECT_FLOAT_EQ(f.plugin->getParameter(param::kAmpOutput), 0.0f);
    char display[128];
    f.plugin->getParameterDisplay(0, display);
    EXPECT_EQ(f.statusLine(0), name);
    EXPECT_EQ(f.statusLine(1), display);
    EXPECT_EQ(f.hostCalls(audioMasterBeginEdit, 0), 1);
    EXPECT_EQ(f.hostCalls(audioMasterEndEdit, 0), 1);
    EXPECT_EQ(f.hostCalls(audioMasterAutomate, 0), 0);

    EXPECT_TRUE(f.click(kControlTab));
    ASSERT_EQ(f.editor->pages()->current, 4);
    EXPECT_TRUE(f.click(kFirstSlider));
    char shortName[128];
    parameterText(shortName, nullptr, 72, f.plugin->engine().programs(), 0, f.plugin->engine().globalValues());
    f.plugin->getParameterDisplay(72, display);
    EXPECT_EQ(f.statusLine(0), shortName);
    EXPECT_EQ(f.statusLine(1), display);
}

TEST(SynthEditorTest, PagesChangeWithoutTouchingTheStatus) {
    SynthEditorFixture f;
    f.click(kFirstSlider);
    const std::string line1 = f.statusLine(0);
    const std::string line2 = f.statusLine(1);

    EXPECT_TRUE(f.click(kOscTab));
    EXPECT_EQ(f.editor->pages()->current, 1);
    EXPECT_EQ(f.statusLine(0), line1);
    EXPECT_EQ(f.statusLine(1), line2);
    EXPECT_EQ(f.hostCalls(audioMasterBeginEdit, kOscTabTag), 1);

    // The free background of a page: left shows the previous page, right the next. The switcher
    // polls for the right button before the left one.
    EXPECT_TRUE(f.click(kPageBackground, kLeftButton, 2));
    EXPECT_EQ(f.editor->pages()->current, 0);
    EXPECT_TRUE(f.click(kPageBackground, kLeftButton, 2));
    EXPECT_EQ(f.editor->pages()->current, 4);
    EXPECT_TRUE(f.click(kPageBackground, kRightButton, 1));
    EXPECT_EQ(f.editor->pages()->current, 0);
}

TEST(SynthEditorTest, ClipToggleSwitchesTheEngine) {
    SynthEditorFixture f;
    ASSERT_TRUE(f.plugin->engine().clipOutput());
    f.click(kControlTab);
    const Point toggle{24, 112};
    EXPECT_FLOAT_EQ(f.editor->parameterControl(param::kNotelogic)->value, f.plugin->getParameter(param::kNotelogic));

    f.click(toggle);
    EXPECT_FALSE(f.plugin->controller().clipOutput());
    f.startBlock();
    EXPECT_FALSE(f.plugin->engine().clipOutput());
    EXPECT_EQ(f.statusLine(0), "Output Clipping");
    EXPECT_EQ(f.statusLine(1), "Disabled");
    f.click(toggle);
    f.startBlock();
    EXPECT_TRUE(f.plugin->engine().clipOutput());
    EXPECT_EQ(f.statusLine(1), "Enabled");
}

// Touchpad taps: press and release are both queued when the editor's idle handles them.
TEST(SynthEditorTest, QuickClicksOnATabAButtonAndAToggleActOnce) {
    SynthEditorFixture f;
    ASSERT_TRUE(f.plugin->controller().clipOutput());
    f.window.queueClick(kControlTab);
    f.window.queueClick({24, 112});
    f.window.queueClick(kClear);
    f.editor->idle();
    EXPECT_EQ(f.editor->pages()->current, 4);
    EXPECT_FALSE(f.plugin->controller().clipOutput());
    EXPECT_EQ(f.statusLine(0), "Cleared Program!");
    for (int32_t tag : {kControlTabTag, kClipOutputTag, kClearTag}) {
        EXPECT_EQ(f.hostCalls(audioMasterBeginEdit, tag), 1) << tag;
        EXPECT_EQ(f.hostCalls(audioMasterEndEdit, tag), 1) << tag;
    }
    EXPECT_EQ(f.hostCalls(audioMasterUpdateDisplay, 0), 1) << "Clear ran once";
}

TEST(SynthEditorTest, StatusStartsWithTheGreeting) {
    SynthEditorFixture f;
    f.startBlock();
    f.editor->idle();
    EXPECT_EQ(f.editor->status()->lineCount, 2);
    EXPECT_EQ(f.statusLine(0), "Bleep...");
    EXPECT_EQ(f.statusLine(1), "Brel Operational.");
}

TEST(SynthEditorTest, StatusShowsEveryProgramChangeUntilTheNextMessage) {
    SynthEditorFixture f;
    char name[] = "Glass Pad";
    f.plugin->setProgram(35);
    f.plugin->setProgramName(name);
    f.editor->idle();
    EXPECT_EQ(f.statusLine(0), "Program 35");
    EXPECT_EQ(f.statusLine(1), "Glass Pad");
    EXPECT_FALSE(f.editor->status()->dirty) << "drawn by the idle";

    // The editor's own messages stay, though Clear renamed the program.
    f.click(kClear);
    f.startBlock();
    f.editor->idle();
    EXPECT_EQ(f.statusLine(0), "Cleared Program!");

    // A MIDI program change moves only what plays; the status names that program once.
    char other[] = "Tuned Bells";
    f.plugin->setProgram(7);
    f.plugin->setProgramName(other);
    f.plugin->setProgram(35);
    f.click(kClear);
    f.sendMidi(0xC0, 7, 0);
    f.startBlock();
    f.editor->idle();
    EXPECT_EQ(f.statusLine(0), "Program 7");
    EXPECT_EQ(f.statusLine(1), "Tuned Bells");
    EXPECT_EQ(f.plugin->getProgram(), 35);
    f.click(kFirstSlider);
    f.startBlock();
    f.editor->idle();
    EXPECT_NE(f.statusLine(0), "Program 7");

    // A preset or the host renaming the current program shows it too.
    char renamed[] = "Warm Pad";
    f.plugin->setProgramName(renamed);
    f.editor->idle();
    EXPECT_EQ(f.statusLine(0), "Program 35");
    EXPECT_EQ(f.statusLine(1), "Warm Pad");
}

TEST(SynthEditorTest, SetParameterReachesOnlyExistingSliders) {
    SynthEditorFixture f(false);
    f.editor->setParameter(param::kAmpModulatorDepth, 1.0f);
    f.editor->setParameter(80, 1.0f);
    EXPECT_EQ(f.editor->parameterControl(param::kAmpModulatorDepth), nullptr);

    f.open();
    const float before = f.editor->parameterControl(param::kAmpModulatorDepth)->value;
    f.editor->setParameter(80, 1.0f);
    f.editor->setParameter(-1, 1.0f);
    f.editor->setParameter(param::kAmpModulatorDepth, 1.0f - before);
    EXPECT_FLOAT_EQ(f.editor->parameterControl(param::kAmpModulatorDepth)->value, before)
        << "the slider takes the value at the next update";
    f.editor->update();
    EXPECT_FLOAT_EQ(f.editor->parameterControl(param::kAmpModulatorDepth)->value, 1.0f - before);
    EXPECT_TRUE(f.editor->parameterControl(param::kAmpModulatorDepth)->dirty);

    f.editor->close();
    f.editor->setParameter(param::kAmpModulatorDepth, before);
    EXPECT_EQ(f.editor->parameterControl(param::kAmpModulatorDepth), nullptr);
    EXPECT_EQ(f.window.windowsDestroyed, 1);
}

TEST(SynthEditorTest, VoiceCounterStartsAtZeroOnEveryOpen) {
    SynthEditorFixture f;
    f.editor->close();
    for (uint8_t note : {60, 64, 67}) f.playNote(note);
    f.startBlock();
    ASSERT_EQ(f.plugin->controller().soundingVoiceCount(), 3);

    f.open();
    EXPECT_EQ(f.voiceText(), "0");
    f.editor->idle();
    EXPECT_EQ(f.voiceText(), "3");
}

TEST(SynthEditorTest, EditorRegistersWithThePlugin) {
    SynthEditorFixture f(false);
    EXPECT_EQ(&static_cast<Vst2Editor*>(f.plugin->getEditor())->editor(), f.editor);
    EXPECT_NE(f.plugin->getAeffect()->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    EXPECT_TRUE(f.plugin->getEditor()->getRect(&rect));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, kEditorHeight);
    EXPECT_EQ(rect->right, kEditorWidth);
    EXPECT_TRUE(f.plugin->getEditor()->open(&f.parentWindow));
}

// A state the plug-in refuses (as the formats with state restore it) is told in the status box, also when
// it came before the editor's first idle; the programs stay.
TEST(SynthEditorTest, StatusTellsOfARefusedState) {
    SynthEditorFixture f;
    PluginInstance& instance = f.plugin->pluginInstance();
    const std::vector<uint8_t> before = instance.saveState();
    std::vector<uint8_t> damaged = before;
    damaged[4] ^= 0x40;
    EXPECT_FALSE(instance.restoreState(damaged.data(), damaged.size()));
    f.startBlock();
    f.editor->idle();
    EXPECT_EQ(f.statusLine(0), "State refused:");
    EXPECT_EQ(f.statusLine(1), "programs kept");
    EXPECT_EQ(instance.saveState(), before);
    f.click(kFirstSlider);
    f.startBlock();
    f.editor->idle();
    EXPECT_NE(f.statusLine(0), "State refused:") << "until the next message";
}
