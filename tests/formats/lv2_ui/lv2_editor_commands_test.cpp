#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/scripted_window.h"
#include "editor/synth_editor.h"
#include "editor/text_box.h"
#include "formats/lv2/port_layout.h"
#include "formats/lv2/ui/lv2_editor_controller.h"
#include "patch/bank_file.h"
#include "patch/instrument_file.h"
#include "patch/parameter_table.h"
#include "platform/file_dialog.h"

namespace {

constexpr LV2_URID kEventTransfer = 5;
constexpr LV2_URID kChunk = 6;
constexpr Point kClear{50, 315};
constexpr Point kProgramSave{460, 290};
constexpr Point kBankLoad{460, 320};

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Buttons held for a few polls at a point, so that the command buttons see a click.
class ClickWindow : public ScriptedWindow {
public:
    uint32_t pollButtons() override { return heldPolls > 0 && heldPolls-- ? kLeftButton : 0; }
    void press(Point at) {
        heldPolls = 3;
        play({{kLeftButton, at}});
    }
    int heldPolls = 0;
};

class PathDialog : public FileDialog {
public:
    bool chooseOpenPath(void*, const char*, const char*, const char*, char* path) override { return choose(path); }
    bool chooseSavePath(void*, const char*, const char*, const char*, char* path) override { return choose(path); }
    std::string chosen;

private:
    bool choose(char* path) {
        std::strcpy(path, chosen.c_str());
        return true;
    }
};

// The editor on a scripted window, with the session messages it sends to the plug-in.
class Lv2EditorCommandsTest : public ::testing::Test {
protected:
    Lv2EditorCommandsTest() { editor.open(&parent); }
    ~Lv2EditorCommandsTest() override {
        editor.close();
        std::remove(path.c_str());
    }

    static void record(LV2UI_Controller host, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
        if (port != kMidiInputPort || protocol != kEventTransfer || size <= sizeof(LV2_Atom)) return;
        const auto* bytes = static_cast<const uint8_t*>(buffer) + sizeof(LV2_Atom);
        auto sent = std::make_unique<SessionState>();
        if (readSessionState(bytes, size - sizeof(LV2_Atom), *sent))
            static_cast<std::vector<std::unique_ptr<SessionState>>*>(host)->push_back(std::move(sent));
    }

    std::string click(Point point) {
        window.press(point);
        Control* root = editor.rootControl();
        root->mouseDown(root->makeContext(), point);
        const TextBox* status = editor.status();
        return status->lines[0] ? status->lines[0] : "";
    }

    std::vector<std::unique_ptr<SessionState>> sent;
    Lv2EditorController controller{record, &sent, kEventTransfer, kChunk, nullptr};
    ClickWindow window;
    PathDialog dialog;
    SynthEditor editor{controller, window, dialog};
    int parent = 0;
    // One file per test, since the tests may run at the same time; lower case, as saving makes names.
    const std::string path = ::testing::TempDir() + "lv2_editor_" +
                             lowerCase(::testing::UnitTest::GetInstance()->current_test_info()->name());
};

}  // namespace

TEST_F(Lv2EditorCommandsTest, LoadedBankGoesToThePluginWhole) {
    auto bank = std::make_unique<ProgramStore>();
    for (int n = 0; n < kProgramCount; ++n) bank->program(n).setName(("Bank " + std::to_string(n)).c_str());
    std::vector<uint8_t> bytes(static_cast<size_t>(writeBank(nullptr, *bank)));
    writeBank(bytes.data(), *bank);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    dialog.chosen = path;
    EXPECT_EQ(click(kBankLoad), "Loaded Bank");
    ASSERT_FALSE(sent.empty());
    EXPECT_STREQ(sent.back()->programs.program(5).name(), "Bank 5");
}

TEST_F(Lv2EditorCommandsTest, ClearAndInstrumentSaveWorkOnTheProgramThatPlays) {
    controller.controlChanged(kPlayingProgramPort, 9);
    {
        StoreLockGuard guard(&controller.programLock());
        controller.programs().program(9).setName("Nine");
    }
    dialog.chosen = path;
    EXPECT_EQ(click(kProgramSave), "Saved Instrument");
    auto saved = std::make_unique<ProgramStore>();
    std::ifstream file(path + ".mkzi", std::ios::binary);
    const std::vector<uint8_t> chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), *saved, 0), 0);
    EXPECT_STREQ(saved->program(0).name(), "Nine");
    std::remove((path + ".mkzi").c_str());

    click(kClear);
    ASSERT_FALSE(sent.empty());
    EXPECT_STREQ(sent.back()->programs.program(9).name(), "Square");
}

// The session that answers the editor's request is where it starts; then the host or a MIDI program
// change moves the playing program port, and a preset renames the program that plays: the status names
// the program each time.
TEST_F(Lv2EditorCommandsTest, StatusFollowsThePortAndPresets) {
    const auto status = [this](int line) { return std::string(editor.status()->lines[line]); };
    auto state = std::make_unique<SessionState>();
    for (int n = 0; n < kProgramCount; ++n) state->programs.program(n).setName(("Bank " + std::to_string(n)).c_str());
    state->currentProgram = 3;
    for (int i = 0; i < kGlobalParamCount; ++i)
        state->globals[i] = static_cast<uint8_t>(parameterDefault(kProgramParamCount + i));
    const auto arrive = [&] {
        std::vector<uint8_t> bytes(writeSessionState(nullptr, *state));
        writeSessionState(bytes.data(), *state);
        ASSERT_TRUE(controller.sessionArrived(bytes.data(), bytes.size()));
    };
    controller.controlChanged(kPlayingProgramPort, 3);
    editor.idle();
    arrive();
    editor.idle();
    EXPECT_EQ(status(0), "Bleep...");

    controller.controlChanged(kPlayingProgramPort, 35);
    editor.idle();
    EXPECT_EQ(status(0), "Program 35");
    EXPECT_EQ(status(1), "Bank 35");

    EXPECT_EQ(click(kClear), "Cleared Program!");
    state->programs.program(35).setName("Glass Pad");
    state->currentProgram = 35;
    arrive();
    editor.idle();
    EXPECT_EQ(status(0), "Program 35");
    EXPECT_EQ(status(1), "Glass Pad");
}
