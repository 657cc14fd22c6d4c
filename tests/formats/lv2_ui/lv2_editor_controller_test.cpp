#include "formats/lv2/ui/lv2_editor_controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "formats/lv2/port_layout.h"
#include "patch/parameter_ids.h"

namespace {

constexpr LV2_URID kEventTransfer = 5;
constexpr LV2_URID kChunk = 6;

struct Write {
    uint32_t port;
    uint32_t protocol;
    std::vector<uint8_t> bytes;
    float value() const {
        float v = 0;
        std::memcpy(&v, bytes.data(), sizeof v);
        return v;
    }
};

class Lv2EditorControllerTest : public ::testing::Test {
protected:
    static void record(LV2UI_Controller host, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        static_cast<std::vector<Write>*>(host)->push_back({port, protocol, std::vector<uint8_t>(bytes, bytes + size)});
    }

    static void recordTouch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
        static_cast<std::vector<std::pair<uint32_t, bool>>*>(handle)->push_back({port, grabbed});
    }

    std::vector<Write> writes;
    std::vector<std::pair<uint32_t, bool>> touches;
    const LV2UI_Touch touch{&touches, recordTouch};
    Lv2EditorController controller{record, &writes, kEventTransfer, kChunk, &touch};
};

std::vector<uint8_t> sessionWithProgram7Named(const char* name) {
    auto state = std::make_unique<SessionState>();
    state->programs.program(7).setName(name);
    state->currentProgram = 7;
    for (int i = 0; i < kGlobalParamCount; ++i)
        state->globals[i] = static_cast<uint8_t>(parameterDefault(kProgramParamCount + i));
    std::vector<uint8_t> bytes(writeSessionState(nullptr, *state));
    writeSessionState(bytes.data(), *state);
    return bytes;
}

}  // namespace

TEST_F(Lv2EditorControllerTest, ParameterChangesAreStepsWrittenToTheirPorts) {
    controller.setParameter(param::kFilterFrequency, 0.5f);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].port, static_cast<uint32_t>(param::kFilterFrequency));
    EXPECT_EQ(writes[0].protocol, 0u);
    EXPECT_EQ(writes[0].value(), 128.0f);
    EXPECT_EQ(controller.getParameter(param::kFilterFrequency), 128.0f / 255.0f);
    char text[128];
    controller.getParameterDisplay(param::kFilterFrequency, text);
    EXPECT_STREQ(text, "00329.63 Hz");
    controller.getParameterName(param::kFilterFrequency, text);
    EXPECT_STREQ(text, "Filter Frequency");
}

TEST_F(Lv2EditorControllerTest, StoreChangedUnderTheLockGoesToThePluginWhole) {
    controller.requestSession();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].port, kMidiInputPort);
    EXPECT_EQ(writes[0].protocol, kEventTransfer);
    ASSERT_EQ(writes[0].bytes.size(), sizeof(LV2_Atom));

    {
        StoreLockGuard guard(&controller.programLock());
        controller.programs().program(3).setName("Loaded");
    }
    ASSERT_EQ(writes.size(), 2u);
    LV2_Atom atom;
    std::memcpy(&atom, writes[1].bytes.data(), sizeof atom);
    EXPECT_EQ(atom.type, kChunk);
    ASSERT_EQ(atom.size, writes[1].bytes.size() - sizeof atom);
    auto sent = std::make_unique<SessionState>();
    ASSERT_TRUE(readSessionState(writes[1].bytes.data() + sizeof atom, atom.size, *sent));
    EXPECT_STREQ(sent->programs.program(3).name(), "Loaded");
}

TEST_F(Lv2EditorControllerTest, PluginSessionAndPortEventsKeepTheCopyCurrent) {
    const std::vector<uint8_t> session = sessionWithProgram7Named("Seven");
    ASSERT_TRUE(controller.sessionArrived(session.data(), session.size()));
    EXPECT_FALSE(controller.sessionArrived(session.data(), session.size() - 1));
    EXPECT_EQ(controller.getProgram(), 7);
    char name[128];
    controller.getProgramName(name);
    EXPECT_STREQ(name, "Seven");

    controller.controlChanged(param::kVolume, 200);
    controller.controlChanged(param::kOscAWaveform, 3);
    controller.controlChanged(kSoundingVoicesPort, 3);
    controller.controlChanged(kClipOutputPort, 0);
    EXPECT_EQ(controller.getParameter(param::kVolume), 200.0f / 255.0f);
    EXPECT_EQ(controller.programs().program(7).value(param::kOscAWaveform), 3);
    EXPECT_EQ(controller.soundingVoiceCount(), 3);
    EXPECT_FALSE(controller.clipOutput());
    controller.controlChanged(kPlayingProgramPort, 2);
    EXPECT_EQ(controller.getProgram(), 2);
    EXPECT_TRUE(writes.empty());
}

TEST_F(Lv2EditorControllerTest, DragsOnParametersAreTouchGesturesAndCommandsAreNot) {
    controller.beginEdit(37);
    controller.endEdit(37);
    controller.beginEdit(-6);
    controller.endEdit(-6);
    controller.beginEdit(kParamCount);
    const std::vector<std::pair<uint32_t, bool>> expected = {{37u, true}, {37u, false}};
    EXPECT_EQ(touches, expected);
}

// The plug-in's notice of refused states, sent after its session, gives the editor their count; the
// session it came with stays.
TEST_F(Lv2EditorControllerTest, TheRefusalNoticeGivesTheCountOfRefusedStates) {
    EXPECT_EQ(controller.refusedStateCount(), 0);
    const std::vector<uint8_t> session = sessionWithProgram7Named("Kept");
    ASSERT_TRUE(controller.sessionArrived(session.data(), session.size()));
    uint8_t notice[kRefusalNoticeSize];
    writeRefusalNotice(notice, 2);
    EXPECT_TRUE(controller.sessionArrived(notice, sizeof notice));
    EXPECT_EQ(controller.refusedStateCount(), 2);
    char name[64];
    controller.getProgramName(name);
    EXPECT_STREQ(name, "Kept");
}
