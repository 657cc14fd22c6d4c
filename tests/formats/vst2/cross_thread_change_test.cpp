#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "patch/program_store.h"
#include "patch/store_lock.h"
#include "plugin_fixture.h"
#include "instance/parameter_mapping.h"

namespace {

// The loudest sample of a block.
float peakOf(const StereoBlock& block) {
    float peak = 0;
    for (size_t i = 0; i < block.left.size(); ++i)
        peak = std::max({peak, std::fabs(block.left[i]), std::fabs(block.right[i])});
    return peak;
}

// The audio thread renders a held note without pause; each block is stamped with the number of host
// calls that had returned on the other thread before the block began.
class RenderLoop {
public:
    explicit RenderLoop(SynthPlugin& plugin) : plugin(plugin), thread([this] { run(); }) {}
    ~RenderLoop() {
        stop = true;
        thread.join();
    }

    void callReturned() { ++callsReturned; }

    // The peak of the first block that began after the latest returned call.
    float peakOfNextBlock() {
        const int wanted = callsReturned;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stamp >= wanted) return peak;
            }
            std::this_thread::yield();
        }
    }

private:
    void run() {
        while (!stop) {
            const int started = callsReturned;
            const float blockPeak = peakOf(renderReplacing(plugin, 64));
            std::lock_guard<std::mutex> lock(mutex);
            stamp = started;
            peak = blockPeak;
        }
    }

    SynthPlugin& plugin;
    std::atomic<int> callsReturned{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    int stamp = -1;
    float peak = 0;
    std::thread thread;
};

// A host call made on another thread while the audio thread renders is read back at once and heard
// from the next block on: the volume goes to silence and back while a note is held.
TEST(ThreadSeparation, AChangeFromAnotherThreadIsReadBackAtOnceAndHeardInTheNextBlock) {
    auto plugin = makePlugin();
    sendEvents(*plugin, {midiEvent(0, 0x90, 60, 100)});
    RenderLoop audio(*plugin);
    for (int round = 0; round < 100; ++round) {
        const float volume = round % 2 == 0 ? 0.0f : 1.0f;
        plugin->setParameter(param::kVolume, volume);
        ASSERT_EQ(plugin->getParameter(param::kVolume), volume) << "round " << round;
        audio.callReturned();
        const float peak = audio.peakOfNextBlock();
        if (volume == 0) ASSERT_EQ(peak, 0.0f) << "round " << round;
        else ASSERT_GT(peak, 0.0f) << "round " << round;
    }
}

// Runs one block of no frames on a thread of its own, which makes that thread the audio thread.
void startBlockOnAnotherThread(SynthPlugin& plugin) {
    std::thread([&] { startBlock(plugin); }).join();
}

// While no block is rendered (a stopped host), every read answers with what was just set, and the
// engine takes all of it at the next block.
TEST(ThreadSeparation, ReadsAnswerAtOnceWhileNoBlockIsRendered) {
    auto plugin = makePlugin();
    startBlockOnAnotherThread(*plugin);
    char name[] = "Pad";
    plugin->setProgram(4);
    plugin->setParameter(param::kFilterFrequency, 0.0f);
    plugin->setParameter(param::kNotelogic, 3.0f / 19);
    plugin->setProgramName(name);
    EXPECT_TRUE(plugin->copyProgram(6));
    {
        StoreLockGuard guard(&plugin->controller().programLock());
        plugin->controller().programs().initProgram(8);
    }
    char text[64] = {};
    EXPECT_EQ(plugin->getProgram(), 4);
    EXPECT_EQ(plugin->getParameter(param::kFilterFrequency), 0.0f);
    plugin->getParameterDisplay(72, text);
    EXPECT_STREQ(text, "Mono Oldest");
    plugin->getProgramName(text);
    EXPECT_STREQ(text, "Pad");
    plugin->getProgramNameIndexed(0, 6, text);
    EXPECT_STREQ(text, "Pad");
    EXPECT_EQ(plugin->engine().currentProgram(), 0) << "the engine waits for the next block";

    startBlockOnAnotherThread(*plugin);
    const SynthEngine& engine = plugin->engine();
    EXPECT_EQ(engine.currentProgram(), 4);
    EXPECT_EQ(plugin->engine().getParameterValue(param::kFilterFrequency, 4), 0);
    EXPECT_EQ(plugin->engine().getParameterValue(param::kFilterFrequency, 6), 0);
    EXPECT_EQ(engine.notes().noteMode, NoteBookkeeping::kMono);
    EXPECT_STREQ(plugin->engine().programs().program(6).name(), "Pad");
    EXPECT_STREQ(plugin->engine().programs().program(8).name(), "Square");
}

// Far more changes between two blocks than the hand-over has entries lose nothing: the last value of
// every program's every parameter arrives.
TEST(ThreadSeparation, ManyChangesBetweenTwoBlocksLoseNothing) {
    auto plugin = makePlugin();
    startBlockOnAnotherThread(*plugin);
    const auto valueOf = [](int32_t program, int index, int round) {
        return static_cast<float>((program * 7 + index * 3 + round) % 256) / 255;
    };
    for (int round = 0; round < 3; ++round) {
        for (int32_t program = 0; program < kProgramCount; ++program) {
            plugin->setProgram(program);
            for (int index = 0; index < kProgramParamCount; ++index)
                plugin->setParameter(index, valueOf(program, index, round));
        }
    }
    startBlockOnAnotherThread(*plugin);
    for (int32_t program = 0; program < kProgramCount; ++program)
        for (int index = 0; index < kProgramParamCount; ++index)
            ASSERT_EQ(plugin->engine().getParameterValue(index, program),
                      hostValueToStep(valueOf(program, index, 2), parameterSteps(index)))
                << "program " << program << " index " << index;
    EXPECT_EQ(plugin->engine().currentProgram(), kProgramCount - 1);
}

// Automation from the audio thread itself changes the engine at once, before the events of the
// coming block, and reads on other threads see it.
TEST(ThreadSeparation, AutomationOnTheAudioThreadKeepsItsPlaceAndShowsInReads) {
    auto plugin = makePlugin();
    startBlock(*plugin);
    plugin->setParameter(param::kNotelogic, 3.0f / 19);
    EXPECT_EQ(plugin->engine().notes().noteMode, NoteBookkeeping::kMono) << "applied before any block";
    sendEvents(*plugin, {midiEvent(0, 0x90, 60, 100)});
    plugin->setParameter(param::kVolume, 0.0f);
    EXPECT_EQ(peakOf(renderReplacing(*plugin, 64)), 0.0f);
    std::thread([&] {
        char text[64] = {};
        plugin->getParameterDisplay(72, text);
        EXPECT_STREQ(text, "Mono Oldest");
        EXPECT_EQ(plugin->getParameter(param::kVolume), 0.0f);
    }).join();
    EXPECT_EQ(plugin->engine().countSoundingVoices(), 1) << "the note struck after the switch to mono";
}

}  // namespace
