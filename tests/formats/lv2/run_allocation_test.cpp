#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "formats/lv2/uris.h"
#include "instance/session_state.h"
#include "lv2_test_host.h"
#include "patch/parameter_ids.h"
#include "support/allocation_counter.h"

// Everything a run does — port changes, notes, a restored session and an editor's session taken
// over, the session sent to the editor — without one allocation.
TEST(Lv2RunAllocation, RunAllocatesNothing) {
    Lv2TestHost host;
    host.run();
    auto state = std::make_unique<SessionState>();
    state->programs.program(4).setName("Taken Over");
    state->currentProgram = 4;
    for (int i = 0; i < kGlobalParamCount; ++i)
        state->globals[i] = static_cast<uint8_t>(parameterDefault(kProgramParamCount + i));
    std::vector<uint8_t> session(writeSessionState(nullptr, *state));
    writeSessionState(session.data(), *state);
    const std::map<uint32_t, Lv2TestHost::StoredValue> restored = {
        {host.map(BRELVOX_LV2_SESSION_KEY), {session, host.map(LV2_ATOM_CHUNK_URI)}}};
    ASSERT_EQ(host.restore(restored), LV2_STATE_SUCCESS);
    // The host's own buffers are set up before counting.
    host.addChunk(session);
    host.addChunk({});
    host.addMidi(3, 0x90, 60, 100);
    host.addMidi(200, 0xC0, 2, 0);
    host.control(param::kFilterFrequency) = 99;
    host.control(param::kNotelogic) = 5;

    startCountingAllocations();
    host.run();
    host.run();
    const long allocations = stopCountingAllocations();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(host.control(kPlayingProgramPort), 2);
}
