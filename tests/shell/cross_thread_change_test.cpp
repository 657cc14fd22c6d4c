#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "plugin_fixture.h"

namespace {

constexpr int32_t kVolume = 75;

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
                if (stamp >= wanted)
                    return peak;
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
        plugin->setParameter(kVolume, volume);
        ASSERT_EQ(plugin->getParameter(kVolume), volume) << "round " << round;
        audio.callReturned();
        const float peak = audio.peakOfNextBlock();
        if (volume == 0)
            ASSERT_EQ(peak, 0.0f) << "round " << round;
        else
            ASSERT_GT(peak, 0.0f) << "round " << round;
    }
}

} // namespace
