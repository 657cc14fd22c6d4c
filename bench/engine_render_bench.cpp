#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "dsp/noise_source.h"
#include "engine/synth_engine.h"

namespace {

constexpr int kBlockFrames = 512;
constexpr double kSampleRate = 48000;

// CPU seconds per audio second, shown beside the time per block.
void countAudioSeconds(benchmark::State& state) {
    state.counters["cpu_per_audio_second"] = benchmark::Counter(
        kBlockFrames / kSampleRate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

using PatchChanges = std::vector<std::pair<int, int>>;

// The voice benchmark's heavy patch, as program changes over the built-in one.
const PatchChanges kHeavyPatch = {
    {15, 1},   {21, 2}, {10, 1}, {32, 0},   {33, 128}, {34, 1},   {38, 200}, {39, 1},  {41, 1},   {42, 160}, {43, 0},
    {44, 200}, {45, 3}, {13, 3}, {14, 140}, {19, 3},   {20, 160}, {5, 2},    {6, 200}, {58, 120}, {65, 90},
};

// Blocks of the whole engine with every voice holding a note: voice-major render, mixing and limiter.
void renderBlocks(benchmark::State& state, const PatchChanges& patch) {
    const int voiceCount = static_cast<int>(state.range(0));
    auto engine = std::make_unique<SynthEngine>();
    engine->setParameterValue(param::kNotelogic, voiceCount + 3, 0);
    engine->setParameterValue(param::kVolume, 255, 0);
    for (const auto& [index, value] : patch) engine->setParameterValue(index, value, 0);
    engine->selectProgram(0);
    for (int v = 0; v < voiceCount; ++v) engine->handleMidiMessage(0x90 | (48 + 3 * v) << 8 | 100 << 16);
    std::vector<float> left(kBlockFrames), right(kBlockFrames);
    for (auto _ : state) {
        engine->renderBlock(left.data(), right.data(), kBlockFrames);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    state.counters["voice_samples"] =
        benchmark::Counter(static_cast<double>(voiceCount) * kBlockFrames,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void engineSquarePatch(benchmark::State& state) { renderBlocks(state, {}); }
void engineHeavyPatch(benchmark::State& state) { renderBlocks(state, kHeavyPatch); }

// An engine with no notes: what its silent voices cost on top of the noise they must draw.
void engineIdle(benchmark::State& state) {
    auto engine = std::make_unique<SynthEngine>();
    engine->setParameterValue(param::kNotelogic, static_cast<int>(state.range(0)) + 3, 0);
    std::vector<float> left(kBlockFrames), right(kBlockFrames);
    for (auto _ : state) {
        engine->renderBlock(left.data(), right.data(), kBlockFrames);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    countAudioSeconds(state);
}

// The floor of an idle engine: the shared noise generator steps voice count times frames per block.
void noiseFloor(benchmark::State& state) {
    NoiseSource noise;
    std::vector<int16_t> values(static_cast<size_t>(state.range(0)) * kBlockFrames);
    for (auto _ : state) {
        noise.fill(values.data(), static_cast<int32_t>(values.size()));
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    countAudioSeconds(state);
}

}  // namespace

BENCHMARK(engineSquarePatch)->Arg(1)->Arg(2)->Arg(8)->Arg(16);
BENCHMARK(engineHeavyPatch)->Arg(1)->Arg(8)->Arg(16);
BENCHMARK(engineIdle)->Arg(8);
BENCHMARK(noiseFloor)->Arg(8);

BENCHMARK_MAIN();
