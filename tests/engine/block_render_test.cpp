#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#include "engine/block_render.h"
#include "engine_fixture.h"

namespace {

struct Buffers {
    explicit Buffers(int32_t frames, float fill = 0) : left(frames, fill), right(frames, fill) {}
    std::vector<float> left, right;
};

bool anyNonZero(const std::vector<float>& samples, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (samples[i] != 0) return true;
    return false;
}

}  // namespace

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every float whose magnitude takes the exact form (2^-40 to 2^40, both signs), in buffers of consecutive bit
// patterns: runs of four take the vector form, the tails the scalar one.
TEST(BlockRender, LimiterMatchesExtendedPrecisionWhereItTakesTheExactForm) {
    constexpr uint32_t kFirst = (127 - 40) << 23, kEnd = (127 + 40) << 23, kBuffer = 4093;
    constexpr uint64_t kPatterns = 2ull * (kEnd - kFirst);
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<uint64_t> mismatches(workers);
    std::vector<uint32_t> firstMismatch(workers);
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            std::vector<float> buffer(kBuffer), expected(kBuffer);
            const uint64_t end = kPatterns * (w + 1) / workers;
            for (uint64_t start = kPatterns * w / workers; start < end; start += kBuffer) {
                const auto count = static_cast<int32_t>(std::min<uint64_t>(kBuffer, end - start));
                for (int32_t i = 0; i < count; ++i) {
                    const uint64_t n = start + i;
                    const uint32_t pattern = (n & 1) << 31 | (kFirst + static_cast<uint32_t>(n >> 1));
                    std::memcpy(&buffer[i], &pattern, sizeof pattern);
                    expected[i] = limitSampleExtended(buffer[i]);
                }
                limitSamples(buffer.data(), count);
                for (int32_t i = 0; i < count; ++i)
                    if (!sameBits(buffer[i], expected[i]) && mismatches[w]++ == 0)
                        std::memcpy(&firstMismatch[w], &expected[i], sizeof(float));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (unsigned w = 0; w < workers; ++w)
        EXPECT_EQ(mismatches[w], 0u) << "first expected 0x" << std::hex << firstMismatch[w];
}

TEST(BlockRender, LimiterKeepsTheExtendedFormOutsideTheExactOne) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.5f, -0.0f, 0x1p-41f, -0x1p-41f, 1e-45f, 0x1p40f, -3e38f,
                            inf,  -inf,  nan,      2.0f,      -0.25f, 0.0f};
    std::vector<float> buffer(std::begin(values), std::end(values));
    limitSamples(buffer.data(), static_cast<int32_t>(buffer.size()));
    for (size_t i = 0; i < buffer.size(); ++i)
        EXPECT_TRUE(sameBits(buffer[i], limitSampleExtended(values[i]))) << values[i];
    EXPECT_TRUE(sameBits(buffer[1], 0.0f)) << "-0 comes back as +0";
}

// Host samples inside the double form's range, at its edges and outside it, under up to eight voices whose
// frames carry the most bits, some of them ending early: each sample must come out as voice-by-voice passes
// leave it. 2^-55 + (1 + 2^-24) and 2^28 + (16 + 2^-25) are float midpoints plus a bit that double would drop.
// In every other round the frames carry at most 24 bits, so that whole stretches of them are floats.
TEST(BlockRender, MixingAllVoicesMatchesPassesVoiceByVoice) {
    constexpr int32_t kFrames = 255;
    constexpr int kVoices = 8;
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float hosts[] = {0.0f,
                           -0.0f,
                           0x1p-25f,
                           -3 * 0x1p-25f,
                           0x1p-26f,
                           0x1p6f,
                           -0x1p6f,
                           0x1p6f + 0x1p-17f,
                           -0x1p6f - 0x1p-17f,
                           0.3f,
                           0.1f,
                           0.99f,
                           -0.99f,
                           1e-45f,
                           0x1p-55f,
                           0x1p28f,
                           1e30f,
                           inf,
                           -inf,
                           nan};
    const int32_t values[] = {0, 1, -1, 0x2000002, 0x20000001, 0x7FFFFFFF, INT32_MIN, 0x7FFFFF01, -0x555555, 12345679};
    uint32_t seed = 1;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<int32_t> frames(kVoices * kFrames * 2);
    for (int round = 0; round < 4000; ++round) {
        const int voiceCount = 1 + round % kVoices;
        Buffers mixed(kFrames), expected(kFrames);
        for (int32_t i = 0; i < kFrames; ++i) {
            const uint32_t pick = next();
            float a = hosts[pick % std::size(hosts)];
            if (pick >> 30 == 0) a = static_cast<float>(static_cast<int32_t>(next()) >> 6) * 0x1p-25f;
            if (pick >> 30 == 1) {
                const uint32_t pattern = (next() & 0x807FFFFF) | (127 - 60 + next() % 100) << 23;
                std::memcpy(&a, &pattern, sizeof a);
            }
            mixed.left[i] = expected.left[i] = a;
            mixed.right[i] = expected.right[i] = pick & 1 ? a : 0.0f;
        }
        const uint32_t leastShift = round % 2 ? 8 : 0;
        for (int32_t& k : frames) {
            const uint32_t pick = next();
            k = pick % 4 ? static_cast<int32_t>(next()) >> std::max(pick >> 27, leastShift)
                         : values[(pick >> 8) % std::size(values)];
            if (leastShift && std::abs(static_cast<int64_t>(k)) >= 1 << 24) k >>= leastShift;
        }
        frames[0] = 0x2000002, frames[2] = 16 * 0x2000000 + 1;
        mixed.left[0] = expected.left[0] = 0x1p-55f, mixed.left[1] = expected.left[1] = 0x1p28f;
        const int32_t(*voiceFrames[kVoices])[2];
        int32_t rendered[kVoices];
        for (int n = 0; n < voiceCount; ++n) {
            voiceFrames[n] = reinterpret_cast<const int32_t(*)[2]>(frames.data() + n * kFrames * 2);
            rendered[n] = next() % 3 ? kFrames : static_cast<int32_t>(next() % kFrames);
            mixVoiceFrames(expected.left.data(), expected.right.data(), voiceFrames[n], rendered[n]);
        }
        mixVoicesFrames(mixed.left.data(), mixed.right.data(), voiceFrames, rendered, voiceCount);
        for (int32_t i = 0; i < kFrames; ++i) {
            ASSERT_TRUE(sameBits(mixed.left[i], expected.left[i])) << "round " << round << " frame " << i;
            ASSERT_TRUE(sameBits(mixed.right[i], expected.right[i])) << "round " << round << " frame " << i;
        }
    }
}

TEST_F(EngineTest, EmptyBlockChangesNothing) {
    engine().handleMidiMessage(noteOnMessage(60));
    Buffers buffers(4, 2.0f);
    const uint32_t phase = voice(7).modA.phase;
    const uint32_t idle = voice(0).envA.idleCount;
    engine().renderBlock(buffers.left.data(), buffers.right.data(), 0);
    EXPECT_EQ(buffers.left[0], 2.0f);
    EXPECT_EQ(buffers.right[0], 2.0f);
    EXPECT_EQ(voice(7).modA.phase, phase);
    EXPECT_EQ(voice(0).envA.idleCount, idle);
}

TEST_F(EngineTest, ClipLimitsWholeBufferEvenWhenSilent) {
    Buffers buffers(3);
    buffers.left = {2.0f, -2.0f, 0.5f};
    buffers.right = {0.99f, -0.25f, 1.0e6f};
    engine().renderBlock(buffers.left.data(), buffers.right.data(), 3);
    EXPECT_EQ(buffers.left, (std::vector<float>{0.99f, -0.99f, 0.5f}));
    EXPECT_EQ(buffers.right, (std::vector<float>{0.99f, -0.25f, 0.99f}));
}

TEST_F(EngineTest, UnclippedOutputPassesAboveFullScale) {
    engine().setClipOutput(false);
    Buffers buffers(2, 1.5f);
    engine().renderBlock(buffers.left.data(), buffers.right.data(), 2);
    EXPECT_EQ(buffers.left, (std::vector<float>{1.5f, 1.5f}));
}

TEST_F(EngineTest, FinishedVoiceFallsSilentAndLeavesTargets) {
    engine().setClipOutput(false);
    engine().programs().program(0).value(param::kEnvARelease) = 0;  // fastest release
    engine().handleMidiMessage(noteOnMessage(60));
    render(512);
    engine().handleMidiMessage(noteOffMessage(60));
    engine().setParameterValue(param::kAmpOutput, 10, 0);
    engine().setParameterValue(param::kFilterFrequency, 90, 0);
    ASSERT_NE(voice(7).smoothing.head, nullptr);
    constexpr int32_t kFrames = 4096;
    Buffers buffers(kFrames, 0.25f);
    engine().renderBlock(buffers.left.data(), buffers.right.data(), kFrames);
    EXPECT_FALSE(engine().isVoiceSounding(7));
    EXPECT_EQ(voice(7).smoothing.head, nullptr);
    EXPECT_EQ(voice(7).outputLevel, 10 << 23);
    EXPECT_EQ(voice(7).cutoff, 90 * 257);
    EXPECT_NE(buffers.left[0], 0.25f);
    for (int32_t i = kFrames / 2; i < kFrames; ++i) ASSERT_EQ(buffers.left[i], 0.25f) << "frame " << i;
}

TEST_F(EngineTest, IdleVoiceKeepsModulatorRunning) {
    const uint32_t phase = voice(3).modA.phase;
    const uint32_t increment = static_cast<uint32_t>(voice(3).modA.increment);
    ASSERT_NE(increment, 0u);
    render(1000);
    EXPECT_EQ(voice(3).modA.phase, phase + 1000 * increment);
    EXPECT_EQ(voice(3).envA.idleCount, 1000u);
}

// With one voice the voice-major order is frame order, so the block size must not show in the output.
TEST(BlockRender, BlockSizeDoesNotChangeOutput) {
    constexpr int32_t kFrames = 3000, kReleaseFrame = 1000;
    const int32_t blockSizes[] = {1, 7, 300, kFrames};
    std::vector<float> reference;
    for (int32_t blockSize : blockSizes) {
        auto engine = std::make_unique<SynthEngine>();
        engine->setParameterValue(param::kNotelogic, 0, 0);
        engine->setParameterValue(param::kMixerNoise, 200, 0);  // noise into the mix
        engine->setParameterValue(param::kEnvARelease, 20, 0);  // a release that ends inside the run
        engine->setParameterValue(param::kVolume, 255, 0);
        engine->handleMidiMessage(noteOnMessage(48));
        std::vector<float> left(kFrames), right(kFrames);
        const auto renderRange = [&](int32_t from, int32_t to) {
            for (int32_t start = from; start < to; start += blockSize)
                engine->renderBlock(left.data() + start, right.data() + start, std::min(blockSize, to - start));
        };
        renderRange(0, kReleaseFrame);
        engine->handleMidiMessage(noteOffMessage(48));
        renderRange(kReleaseFrame, kFrames);
        ASSERT_FALSE(engine->isVoiceSounding(0));
        left.insert(left.end(), right.begin(), right.end());
        if (reference.empty()) {
            ASSERT_TRUE(anyNonZero(left, 0, kReleaseFrame));
            reference = left;
        } else {
            EXPECT_EQ(left, reference) << "block size " << blockSize;
        }
    }
}
