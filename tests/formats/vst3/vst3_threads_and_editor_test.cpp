#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor/editor_controller.h"
#include "editor/window_editor.h"
#include "formats/vst3/host_parameters.h"
#include "patch/parameter_ids.h"
#include "support/stall_probe.h"
#include "vst3_test_plugin.h"

namespace {

EditorController* editorSeen = nullptr;

std::unique_ptr<WindowEditor> recordController(EditorController& controller) {
    editorSeen = &controller;
    return createSynthEditor(controller);
}

std::vector<uint8_t> editedState() {
    TestPlugin source;
    source.setParameter(host_parameters::kProgram, 6 / 127.0);
    source.setParameter(param::kFilterFrequency, 0.25);
    MemoryStream stream;
    source.processor->getState(&stream);
    return stream.bytes;
}

// A state load and the editor's edits, each parked in the middle: the audio thread processes 1000 blocks
// all the same, and the change arrives once the call is let go.
TEST(Vst3InterfaceStall, ProcessNeverWaitsForAStalledChange) {
    const std::vector<uint8_t> state = editedState();
    TestPlugin plugin(recordController);
    vst3::IPlugView* view = plugin.controller->createView(vst3::kEditorViewType);
    ASSERT_NE(nullptr, editorSeen);
    StallProbe probe;
    PluginInstance& instance = plugin.processor->pluginInstance();
    instance.setHandOverProbe(&probe);
    std::vector<float> left(64), right(64);
    plugin.process(64, left.data(), right.data(), nullptr, nullptr);

    struct Change {
        const char* name;
        std::function<void()> make;
        std::function<bool()> arrived;
    };
    const std::vector<Change> changes = {
        {"component state",
         [&] {
             MemoryStream stream(state);
             plugin.processor->setState(&stream);
         },
         [&] { return instance.audioEngine().currentProgram() == 6; }},
        {"editor parameter", [&] { editorSeen->setParameter(param::kAmpOutput, 0.0f); },
         [&] { return instance.audioEngine().getParameterValue(param::kAmpOutput, 6) == 0; }},
        {"editor program", [&] { editorSeen->setProgram(9); },
         [&] { return instance.audioEngine().currentProgram() == 9; }},
    };
    for (const Change& change : changes) {
        probe.stallNextChange();
        std::thread interfaceThread(change.make);
        ASSERT_TRUE(probe.waitUntilStalled()) << change.name;
        for (int block = 0; block < 1000; ++block) plugin.process(64, left.data(), right.data(), nullptr, nullptr);
        EXPECT_TRUE(probe.stillStalled()) << change.name;
        probe.release();
        interfaceThread.join();
        plugin.process(64, left.data(), right.data(), nullptr, nullptr);
        EXPECT_TRUE(change.arrived()) << change.name;
    }
    view->release();
    editorSeen = nullptr;
}

// Damaged states: bytes flipped, cut short, lengthened. Each one the plug-in refuses leaves every
// program, setting and the current program as they were.
TEST(Vst3State, DamagedStatesThatAreRefusedChangeNothing) {
    const std::vector<uint8_t> state = editedState();
    TestPlugin plugin;
    std::mt19937 random(22);
    int refused = 0;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<uint8_t> damaged = state;
        switch (trial % 3) {
        case 0:
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
                damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
            break;
        case 1: damaged.resize(random() % damaged.size()); break;
        default:
            damaged.insert(damaged.begin() + static_cast<long>(random() % damaged.size()), 1 + random() % 64, 0xA5);
        }
        const std::vector<uint8_t> before = plugin.processor->pluginInstance().saveState();
        MemoryStream stream(damaged);
        if (plugin.processor->setState(&stream) == vst3::kResultOk) continue;
        ++refused;
        EXPECT_EQ(before, plugin.processor->pluginInstance().saveState()) << "trial " << trial;
    }
    EXPECT_GT(refused, 200);
}

// What the host's component handler heard, in order.
class RecordingHandler final : public vst3::IComponentHandler, public vst3::IUnitHandler {
public:
    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** object) override {
        if (vst3::kIUnitHandlerIid == iid) *object = static_cast<vst3::IUnitHandler*>(this);
        else if (vst3::kFUnknownIid == iid || vst3::kIComponentHandlerIid == iid)
            *object = static_cast<vst3::IComponentHandler*>(this);
        else {
            *object = nullptr;
            return vst3::kNoInterface;
        }
        return vst3::kResultOk;
    }
    uint32_t VST3_CALL addRef() override { return 1; }
    uint32_t VST3_CALL release() override { return 1; }
    vst3::tresult VST3_CALL notifyUnitSelection(int32_t) override { return vst3::kResultOk; }
    vst3::tresult VST3_CALL notifyProgramListChange(int32_t list, int32_t program) override {
        return note("program list " + std::to_string(list) + " " + std::to_string(program));
    }
    vst3::tresult VST3_CALL beginEdit(vst3::ParamID id) override { return note("begin " + std::to_string(id)); }
    vst3::tresult VST3_CALL performEdit(vst3::ParamID id, vst3::ParamValue value) override {
        return note("perform " + std::to_string(id) + " " + std::to_string(value));
    }
    vst3::tresult VST3_CALL endEdit(vst3::ParamID id) override { return note("end " + std::to_string(id)); }
    vst3::tresult VST3_CALL restartComponent(int32_t flags) override {
        return note("restart " + std::to_string(flags));
    }

    std::vector<std::string> calls;

private:
    vst3::tresult note(std::string call) {
        calls.push_back(std::move(call));
        return vst3::kResultOk;
    }
};

// A drag on a control reaches the host as one gesture, a program picked in the editor as an edit of the
// program parameter, and changed programs as a change of the program list.
TEST(Vst3Editor, EditorGesturesReachTheComponentHandler) {
    TestPlugin plugin(recordController);
    RecordingHandler handler;
    plugin.controller->setComponentHandler(&handler);
    vst3::IPlugView* view = plugin.controller->createView(vst3::kEditorViewType);
    ASSERT_NE(nullptr, view);
    ASSERT_NE(nullptr, editorSeen);
    vst3::ViewRect size{};
    ASSERT_EQ(vst3::kResultOk, view->getSize(&size));
    EXPECT_EQ(504, size.right - size.left);
    EXPECT_EQ(352, size.bottom - size.top);
#if defined(_WIN32)
    EXPECT_EQ(vst3::kResultTrue, view->isPlatformTypeSupported(vst3::kPlatformTypeHwnd));
#else
    EXPECT_EQ(vst3::kResultTrue, view->isPlatformTypeSupported(vst3::kPlatformTypeX11EmbedWindowId));
#endif
    editorSeen->beginEdit(param::kAmpOutput);
    editorSeen->setParameter(param::kAmpOutput, 0.5f);
    editorSeen->endEdit(param::kAmpOutput);
    const std::string amp = std::to_string(param::kAmpOutput);
    EXPECT_EQ((std::vector<std::string>{"begin " + amp, "perform " + amp + " 0.500000", "end " + amp}), handler.calls);
    handler.calls.clear();
    editorSeen->setProgram(4);
    const std::string program = std::to_string(host_parameters::kProgram);
    ASSERT_GE(handler.calls.size(), 3u);
    EXPECT_EQ("begin " + program, handler.calls[0]);
    EXPECT_EQ("perform " + program + " " + std::to_string(4 / 127.0), handler.calls[1]);
    EXPECT_EQ("end " + program, handler.calls[2]);
    EXPECT_EQ(4, plugin.processor->pluginInstance().program());
    // A rename or a loaded bank: the host reads the program list again.
    handler.calls.clear();
    editorSeen->programsChanged();
    ASSERT_FALSE(handler.calls.empty());
    EXPECT_EQ("program list " + std::to_string(host_parameters::kProgramList) + " -1", handler.calls[0]);
    view->release();
    plugin.controller->setComponentHandler(nullptr);
    editorSeen = nullptr;
}

}  // namespace
