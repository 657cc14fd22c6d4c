#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "instance/session_state.h"
#include "lv2_test_host.h"
#include "patch/parameter_ids.h"

namespace {

std::vector<uint8_t> renamedSession(const char* name) {
    auto state = std::make_unique<SessionState>();
    state->programs.program(7).setName(name);
    state->programs.program(7).value(param::kFilterFrequency) = 77;
    for (int i = 0; i < kGlobalParamCount; ++i)
        state->globals[i] = static_cast<uint8_t>(parameterDefault(kProgramParamCount + i));
    state->currentProgram = 7;
    std::vector<uint8_t> bytes(writeSessionState(nullptr, *state));
    writeSessionState(bytes.data(), *state);
    return bytes;
}

}  // namespace

TEST(Lv2EditorMessages, AnEmptyChunkAsksForTheSessionOnTheNotifyPortOnce) {
    Lv2TestHost host;
    host.run();
    EXPECT_TRUE(host.notifiedChunks().empty());
    host.addChunk({});
    host.run();
    const auto chunks = host.notifiedChunks();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0], host.sessionBytes());
    host.run();
    EXPECT_TRUE(host.notifiedChunks().empty());
}

TEST(Lv2EditorMessages, ASessionFromTheEditorReplacesTheStoreAndADamagedOneIsIgnored) {
    Lv2TestHost host;
    host.run();
    const std::vector<uint8_t> session = renamedSession("From The Editor");
    host.addChunk(session);
    host.run();
    EXPECT_EQ(host.sessionBytes(), session);
    EXPECT_EQ(host.control(kPlayingProgramPort), 7);

    std::vector<uint8_t> damaged = renamedSession("Damaged");
    damaged.resize(damaged.size() - 30);
    host.addChunk(damaged);
    host.run();
    host.run();
    EXPECT_EQ(host.sessionBytes(), session);
}

TEST(Lv2EditorMessages, RestoredStateIsSentToTheEditor) {
    Lv2TestHost host;
    host.run();
    const std::vector<uint8_t> session = renamedSession("Restored");
    ASSERT_EQ(host.restore({{host.map("urn:tolvenar:brelvox#session"),
                             {session, host.map("http://lv2plug.in/ns/ext/atom#Chunk")}}}),
              LV2_STATE_SUCCESS);
    host.run();
    const auto chunks = host.notifiedChunks();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0], session);
}

TEST(Lv2EditorMessages, SoundingVoicesPortCountsTheNotesThatPlay) {
    Lv2TestHost host;
    host.run();
    host.addMidi(0, 0x90, 60, 100);
    host.addMidi(0, 0x90, 64, 100);
    host.run();
    EXPECT_EQ(host.control(kSoundingVoicesPort), 2);
}

// A loud chord at full volume goes past full scale unless the clip port is on.
TEST(Lv2EditorMessages, ClipPortLimitsTheOutput) {
    float peaks[2] = {};
    for (int clip = 0; clip < 2; ++clip) {
        Lv2TestHost host;
        host.control(kClipOutputPort) = static_cast<float>(clip);
        host.run();
        host.control(param::kVolume) = 255;
        for (int note = 36; note < 60; note += 3) host.addMidi(0, 0x90, static_cast<uint8_t>(note), 127);
        for (int block = 0; block < 8; ++block) {
            host.run();
            for (uint32_t i = 0; i < Lv2TestHost::kBlockFrames; ++i)
                peaks[clip] = std::max(peaks[clip], std::fabs(host.left()[i]));
        }
    }
    EXPECT_GT(peaks[0], 1.0f);
    EXPECT_LE(peaks[1], 1.0f);
}
