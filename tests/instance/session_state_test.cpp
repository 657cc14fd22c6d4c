#include "instance/session_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<SessionState> sampleState() {
    auto state = std::make_unique<SessionState>();
    for (int n = 0; n < kProgramCount; ++n) {
        const std::string name = "Program " + std::to_string(n);
        state->programs.program(n).setName(name.c_str());
        for (uint32_t i = 0; i < kProgramParamCount; ++i)
            state->programs.program(n).value(i) =
                static_cast<uint8_t>((n * 3 + i) % parameterSteps(static_cast<int>(i)));
    }
    for (int i = 0; i < kGlobalParamCount; ++i)
        state->globals[i] = static_cast<uint8_t>(parameterSteps(kProgramParamCount + i) - 1);
    state->currentProgram = 77;
    return state;
}

std::vector<uint8_t> bytesOf(const SessionState& state) {
    std::vector<uint8_t> bytes(writeSessionState(nullptr, state));
    EXPECT_EQ(writeSessionState(bytes.data(), state), bytes.size());
    return bytes;
}

}  // namespace

TEST(SessionState, RoundTripKeepsEveryProgramTheCurrentOneAndTheGlobals) {
    const auto saved = sampleState();
    const std::vector<uint8_t> bytes = bytesOf(*saved);
    ASSERT_EQ(std::memcmp(bytes.data(), "BRLs\x01", 5), 0);
    auto restored = std::make_unique<SessionState>();
    ASSERT_TRUE(readSessionState(bytes.data(), bytes.size(), *restored));
    EXPECT_EQ(restored->currentProgram, 77);
    EXPECT_EQ(std::memcmp(restored->globals, saved->globals, kGlobalParamCount), 0);
    for (int n = 0; n < kProgramCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_STREQ(restored->programs.program(n).name(), saved->programs.program(n).name());
        for (uint32_t i = 0; i < kProgramParamCount; ++i)
            EXPECT_EQ(restored->programs.program(n).value(i), saved->programs.program(n).value(i));
    }
}

TEST(SessionState, ForeignNewerAndDamagedStatesAreRefused) {
    const std::vector<uint8_t> good = bytesOf(*sampleState());
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    const Case cases[] = {
        {"foreign magic", 0, 'X'},
        {"newer version", 4, kSessionStateVersion + 1},
        {"older version", 4, 0},
        {"program out of range", 5, 128},
        {"Notelogic beyond its steps", 6, 20},
        {"Velocity Route beyond its steps", 11, 73},
        {"bank magic", kSessionHeaderSize, 'X'},
        {"version of the first chunk", kSessionHeaderSize + 8 + 4, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        bytes[c.offset] = c.value;
        auto state = std::make_unique<SessionState>();
        EXPECT_FALSE(readSessionState(bytes.data(), bytes.size(), *state));
    }
    for (size_t size : {size_t{0}, size_t{5}, size_t{kSessionHeaderSize}, good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(size);
        auto state = std::make_unique<SessionState>();
        EXPECT_FALSE(readSessionState(good.data(), size, *state));
    }
}

// An empty name comes back empty, so that a save of what was restored is the state restored.
TEST(SessionState, AnEmptyNameSurvivesSaveRestoreSave) {
    const auto saved = sampleState();
    saved->programs.program(9).setName("");
    const std::vector<uint8_t> bytes = bytesOf(*saved);
    auto restored = std::make_unique<SessionState>();
    ASSERT_TRUE(readSessionState(bytes.data(), bytes.size(), *restored));
    EXPECT_STREQ(restored->programs.program(9).name(), "");
    EXPECT_EQ(bytesOf(*restored), bytes);
}
