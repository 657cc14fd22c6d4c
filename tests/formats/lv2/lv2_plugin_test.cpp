#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

#include "formats/lv2/uris.h"
#include "instance/session_state.h"
#include "lv2_test_host.h"
#include "patch/bank_file.h"
#include "patch/instrument_file.h"
#include "patch/parameter_ids.h"

namespace {

using param::kFilterFrequency;
using param::kVolume;

std::unique_ptr<SessionState> decode(const std::vector<uint8_t>& bytes) {
    auto state = std::make_unique<SessionState>();
    EXPECT_TRUE(readSessionState(bytes.data(), bytes.size(), *state));
    return state;
}

std::unique_ptr<SessionState> namedSession(const char* prefix, int currentProgram) {
    auto state = std::make_unique<SessionState>();
    for (int n = 0; n < kProgramCount; ++n) {
        const std::string name = prefix + std::to_string(n);
        state->programs.program(n).setName(name.c_str());
        state->programs.program(n).value(kFilterFrequency) = static_cast<uint8_t>(n);
    }
    for (int i = 0; i < kGlobalParamCount; ++i)
        state->globals[i] = static_cast<uint8_t>(parameterDefault(kProgramParamCount + i));
    state->globals[kVolume - kProgramParamCount] = 200;
    state->currentProgram = currentProgram;
    return state;
}

std::vector<uint8_t> bytesOf(const SessionState& state) {
    std::vector<uint8_t> bytes(writeSessionState(nullptr, state));
    writeSessionState(bytes.data(), state);
    return bytes;
}

std::map<uint32_t, Lv2TestHost::StoredValue> sessionProperty(Lv2TestHost& host, std::vector<uint8_t> bytes) {
    return {{host.map(BRELVOX_LV2_SESSION_KEY), {std::move(bytes), host.map(LV2_ATOM_CHUNK_URI)}}};
}

}  // namespace

TEST(Lv2Plugin, ChangedPortsReachTheProgramThatPlaysAtTheNextRun) {
    Lv2TestHost host;
    host.run();
    host.control(kFilterFrequency) = 200;
    host.control(kVolume) = 255;
    host.run();
    const auto state = decode(host.sessionBytes());
    EXPECT_EQ(state->programs.program(0).value(kFilterFrequency), 200);
    EXPECT_EQ(state->globals[kVolume - kProgramParamCount], 255);
    // A value between steps goes to the nearest one; one beyond the range to its end.
    host.control(kFilterFrequency) = 99.6f;
    host.control(1) = 7;
    host.run();
    const auto rounded = decode(host.sessionBytes());
    EXPECT_EQ(rounded->programs.program(0).value(kFilterFrequency), 100);
    EXPECT_EQ(rounded->programs.program(0).value(1), 2);
}

// A host that sets ports before the first run and never uses the state interface is heard; ports left
// at their declared defaults leave the default bank's programs as they are.
TEST(Lv2Plugin, PortValuesSetBeforeTheFirstRunAreApplied) {
    const auto peakOfANote = [](Lv2TestHost& host) {
        host.addMidi(0, 0x90, 60, 100);
        host.run();
        return *std::max_element(host.left().begin(), host.left().end());
    };
    Lv2TestHost silenced;
    silenced.control(param::kAmpOutput) = 0;
    silenced.control(kFilterFrequency) = 200;
    EXPECT_EQ(peakOfANote(silenced), 0.0f);
    EXPECT_EQ(decode(silenced.sessionBytes())->programs.program(0).value(kFilterFrequency), 200);
    Lv2TestHost untouched;
    EXPECT_GT(peakOfANote(untouched), 0.0f);

    Lv2TestHost selected;
    selected.control(kProgramPort) = 4;
    selected.run();
    EXPECT_EQ(selected.control(kPlayingProgramPort), 4);
}

TEST(Lv2Plugin, PortsAtTheirDefaultsKeepTheDefaultBank) {
    // Named for this process, since other test runs may share the folder.
    const std::string folder = ::testing::TempDir() + "lv2_default_bank_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    auto bank = std::make_unique<ProgramStore>();
    bank->program(0).setName("Banked");
    bank->program(0).value(kFilterFrequency) = 17;
    std::vector<uint8_t> bytes(static_cast<size_t>(writeBank(nullptr, *bank)));
    writeBank(bytes.data(), *bank);
    std::ofstream(folder + "/default.mkzb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Lv2TestHost host(folder.c_str());
    host.run();
    const auto state = decode(host.sessionBytes());
    EXPECT_STREQ(state->programs.program(0).name(), "Banked");
    EXPECT_EQ(state->programs.program(0).value(kFilterFrequency), 17);
    std::filesystem::remove_all(folder);
}

TEST(Lv2Plugin, ProgramPortAndMidiProgramChangeBothMoveTheProgramThatPlays) {
    Lv2TestHost host;
    host.run();
    host.control(kProgramPort) = 5;
    host.run();
    EXPECT_EQ(host.control(kPlayingProgramPort), 5);
    host.addMidi(10, 0xC0, 9, 0);
    host.run();
    EXPECT_EQ(host.control(kPlayingProgramPort), 9);
    // The port's range ends at 127: a data byte with its eighth bit set plays as its seven bits.
    host.addMidi(10, 0xC0, 0xB2, 0);
    host.run();
    EXPECT_EQ(host.control(kPlayingProgramPort), 0x32);
    host.addMidi(10, 0xC0, 9, 0);
    host.run();
    host.control(kFilterFrequency) = 150;
    host.run();
    const auto state = decode(host.sessionBytes());
    EXPECT_EQ(state->currentProgram, 9);
    EXPECT_EQ(state->programs.program(9).value(kFilterFrequency), 150);
    EXPECT_EQ(state->programs.program(5).value(kFilterFrequency), parameterDefault(kFilterFrequency));
}

TEST(Lv2Plugin, MidiEventsPlayAtTheirFrames) {
    Lv2TestHost host;
    host.run();
    host.addMidi(100, 0x90, 60, 100);
    host.run();
    const std::vector<float>& left = host.left();
    EXPECT_TRUE(std::all_of(left.begin(), left.begin() + 100, [](float sample) { return sample == 0.0f; }));
    EXPECT_TRUE(std::any_of(left.begin() + 100, left.begin() + Lv2TestHost::kBlockFrames,
                            [](float sample) { return sample != 0.0f; }));
}

TEST(Lv2Plugin, RestoredSessionIsSavedAgainBeforeAndAfterTheAudioThreadTakesItOver) {
    Lv2TestHost host;
    const std::vector<uint8_t> bytes = bytesOf(*namedSession("Restored ", 42));
    ASSERT_EQ(host.restore(sessionProperty(host, bytes)), LV2_STATE_SUCCESS);
    EXPECT_EQ(host.sessionBytes(), bytes);
    host.run();
    EXPECT_EQ(host.sessionBytes(), bytes);
    EXPECT_EQ(host.control(kPlayingProgramPort), 42);

    Lv2TestHost reopened;
    ASSERT_EQ(reopened.restore(sessionProperty(reopened, host.sessionBytes())), LV2_STATE_SUCCESS);
    reopened.run();
    EXPECT_EQ(reopened.sessionBytes(), bytes);
}

TEST(Lv2Plugin, RefusedStatesLeaveTheProgramsAsTheyWere) {
    Lv2TestHost host;
    host.run();
    host.control(kFilterFrequency) = 123;
    host.run();
    const std::vector<uint8_t> before = host.sessionBytes();

    std::vector<uint8_t> newer = bytesOf(*namedSession("Newer ", 3));
    newer[4] = kSessionStateVersion + 1;
    std::vector<uint8_t> damaged = bytesOf(*namedSession("Damaged ", 3));
    damaged.resize(damaged.size() - 20);
    auto wrongType = sessionProperty(host, bytesOf(*namedSession("Typed ", 3)));
    wrongType.begin()->second.type = host.map("http://lv2plug.in/ns/ext/atom#String");
    const std::map<uint32_t, Lv2TestHost::StoredValue> badPreset = {
        {host.map(BRELVOX_LV2_PROGRAM_KEY), {{'M', 'K', 'Z', 'i', 9, 0, 0, 0, 0}, host.map(LV2_ATOM_CHUNK_URI)}}};

    struct Case {
        const char* what;
        std::map<uint32_t, Lv2TestHost::StoredValue> properties;
        LV2_State_Status status;
    };
    const Case cases[] = {
        {"newer version", sessionProperty(host, newer), LV2_STATE_ERR_UNKNOWN},
        {"cut short", sessionProperty(host, damaged), LV2_STATE_ERR_UNKNOWN},
        {"not a chunk", wrongType, LV2_STATE_ERR_BAD_TYPE},
        {"unknown instrument version", badPreset, LV2_STATE_ERR_UNKNOWN},
        {"nothing of ours", {}, LV2_STATE_ERR_NO_PROPERTY},
    };
    int32_t refusals = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t logged = host.logged().size();
        EXPECT_EQ(host.restore(c.properties), c.status);
        host.run();
        EXPECT_EQ(host.sessionBytes(), before);
        if (c.status == LV2_STATE_ERR_NO_PROPERTY) continue;
        // The refusal is told in the host's log and, after the session, to an open editor.
        ASSERT_EQ(host.logged().size(), logged + 1);
        EXPECT_NE(host.logged().back().find("brelvox: state refused: "), std::string::npos) << host.logged().back();
        const auto chunks = host.notifiedChunks();
        ASSERT_EQ(chunks.size(), 2u);
        int32_t told = 0;
        EXPECT_TRUE(readRefusalNotice(chunks[1].data(), chunks[1].size(), told));
        EXPECT_EQ(told, ++refusals);
    }
}

TEST(Lv2Plugin, PresetProgramReplacesTheCurrentProgramOnly) {
    Lv2TestHost host;
    host.run();
    host.control(kProgramPort) = 3;
    host.run();
    auto source = std::make_unique<ProgramStore>();
    source->program(0).setName("Bright Lead");
    source->program(0).value(kFilterFrequency) = 99;
    std::vector<uint8_t> chunk(static_cast<size_t>(writeInstrument(nullptr, *source, 0)));
    writeInstrument(chunk.data(), *source, 0);
    ASSERT_EQ(host.restore({{host.map(BRELVOX_LV2_PROGRAM_KEY), {chunk, host.map(LV2_ATOM_CHUNK_URI)}}}),
              LV2_STATE_SUCCESS);
    // Saved as it is about to be, before the audio thread has taken it over.
    EXPECT_STREQ(decode(host.sessionBytes())->programs.program(3).name(), "Bright Lead");
    host.run();
    const auto state = decode(host.sessionBytes());
    EXPECT_STREQ(state->programs.program(3).name(), "Bright Lead");
    EXPECT_EQ(state->programs.program(3).value(kFilterFrequency), 99);
    EXPECT_STREQ(state->programs.program(2).name(), "Square");
    EXPECT_EQ(state->programs.program(2).value(kFilterFrequency), parameterDefault(kFilterFrequency));
}

// The audio thread keeps running blocks while another thread restores and saves.
TEST(Lv2Plugin, RestoresWhileRunningAreTakenOverWhole) {
    Lv2TestHost host;
    host.run();
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int block = 0; !done.load(); ++block) {
            host.addMidi(block % 200, block % 2 ? 0x80 : 0x90, 60, 100);
            host.control(kFilterFrequency) = static_cast<float>(block % 256);
            host.run();
        }
    });
    std::vector<uint8_t> last;
    for (int round = 0; round < 20; ++round) {
        last = bytesOf(*namedSession(round % 2 ? "Odd " : "Even ", round));
        ASSERT_EQ(host.restore(sessionProperty(host, last)), LV2_STATE_SUCCESS);
        const auto saved = decode(host.sessionBytes());
        for (int n = 1; n < kProgramCount; ++n)
            ASSERT_STREQ(saved->programs.program(n).name(),
                         (std::string(round % 2 ? "Odd " : "Even ") + std::to_string(n)).c_str());
    }
    done = true;
    audio.join();
    host.run();
    const auto state = decode(host.sessionBytes());
    EXPECT_EQ(state->currentProgram, 19);
    EXPECT_STREQ(state->programs.program(0).name(), "Odd 0");
}

// A preset takes effect on the note already held, not only on the next one.
TEST(Lv2Plugin, APresetRestoredUnderAHeldMonoNoteChangesWhatSounds) {
    auto preset = std::make_unique<ProgramStore>();
    preset->program(0).value(param::kAmpOutput) = 0;
    std::vector<uint8_t> chunk(static_cast<size_t>(writeInstrument(nullptr, *preset, 0)));
    writeInstrument(chunk.data(), *preset, 0);
    Lv2TestHost restored;
    Lv2TestHost kept;
    for (Lv2TestHost* host : {&restored, &kept}) {
        host->control(param::kNotelogic) = 2;
        host->addMidi(0, 0x90, 60, 100);
        host->run();
    }
    ASSERT_EQ(restored.restore({{restored.map(BRELVOX_LV2_PROGRAM_KEY), {chunk, restored.map(LV2_ATOM_CHUNK_URI)}}}),
              LV2_STATE_SUCCESS);
    restored.run();
    kept.run();
    EXPECT_NE(restored.left(), kept.left());
}
