/*
 * Times the voice code on its own, outside the engine, in blocks of 512 frames. A VoicePool sets
 * up the requested number of voices around one shared noise generator and starts a note in each,
 * then renderBlocks times repeated calls of its render. The fixture's square patch and a heavier
 * one laid over it both run at 1, 8 and 16 voices, so the gap between the two is the cost of what
 * the heavy patch adds.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "dsp/voice_fixture.h"

namespace {

constexpr int kBlockFrames = 512;

// Overwrites chosen entries in a copy of kSquarePatch; parameters not listed keep their square
// values. The engine benchmark holds the same pairs, so change both together or their figures stop
// being comparable.
std::array<int, kVoiceParamCount> heavyPatch() {
    auto patch = kSquarePatch;
    const std::pair<int, int> changes[] = {
        {15, 1},   {21, 2},   {10, 1}, {32, 0},               // Pulse and Ramp, "A -> B", no ring modulation
        {33, 128},                                            // noise
        {34, 1},   {38, 200}, {39, 1}, {41, 1},   {42, 160},  // low-pass with envelope and modulator on the cutoff
        {43, 0},   {44, 200}, {45, 3},                        // parabolic waveshaper into its band-pass
        {13, 3},   {14, 140}, {19, 3}, {20, 160},             // both modulators on pitch and width
        {5, 2},    {6, 200},                                  // pan follows modulator B (one source only)
        {58, 120}, {65, 90},
    };
    for (const auto& [index, value] : changes) patch[index] = value;
    return patch;
}

// The voices and the voice-major render loop of the engine's block render.
struct VoicePool {
    const RateTables& tables = tables48k();
    NoiseSource noise;
    int count;
    std::unique_ptr<Voice[]> voices;

    VoicePool(int voiceCount, const std::array<int, kVoiceParamCount>& patch)
        : count(voiceCount), voices(new Voice[voiceCount]) {
        for (int n = 0; n < count; ++n) {
            Voice& v = voices[n];
            prepareVoice(v, tables, &noise.output);
            v.masterGain = 0x7FFFFFFF;
            for (int index = kVoiceParamCount - 1; index >= 0; --index)
                applyVoiceParameter(v, tables, index, patch[index], false);
            // Notes lie three semitones apart from 48 up, so 16 voices cover 48 to 93 and no two
            // share a pitch.
            startVoiceNote(v, tables, 48 + 3 * n, true);
        }
    }

    void render(float* left, float* right, int frames) {
        for (int n = count - 1; n >= 0; --n) {
            Voice& v = voices[n];
            for (int i = 0; i < frames; ++i) {
                // Stepped before the test, so a silent voice uses up as many noise values as a
                // sounding one: 8 voices draw 4096 per block whatever their state.
                noise.step();
                if (isVoiceSounding(v)) {
                    if (v.smoothing.head) stepSmoothing(v, tables.smoothingRate);
                    int32_t accumulator[2] = {0, 0};
                    renderVoiceSample(v, tables, noise.output, accumulator);
                    // Added rather than assigned, so that the voices mix in the caller's buffers.
                    // The factor is 2 to the power -25: an accumulator of 16777216 adds 0.5.
                    left[i] = static_cast<float>(left[i] + accumulator[0] * (1.0L / 33554432));
                    right[i] = static_cast<float>(right[i] + accumulator[1] * (1.0L / 33554432));
                } else {
                    disposeSmoothing(v);
                    v.envA.idleTicks(1);
                    v.envB.idleTicks(1);
                    v.modA.idleTicks(&noise.output, 1);
                    v.modB.idleTicks(&noise.output, 1);
                }
            }
        }
    }
};

void renderBlocks(benchmark::State& state, const std::array<int, kVoiceParamCount>& patch) {
    const int voiceCount = static_cast<int>(state.range(0));
    VoicePool pool(voiceCount, patch);
    std::vector<float> left(kBlockFrames), right(kBlockFrames);
    for (auto _ : state) {
        pool.render(left.data(), right.data(), kBlockFrames);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    // Inverting the rate gives CPU seconds per voice sample: 8 voices make 4096 samples a block,
    // so a block of 40.96 us reads as 10 ns.
    state.counters["voice_samples"] =
        benchmark::Counter(static_cast<double>(voiceCount) * kBlockFrames,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void squarePatch(benchmark::State& state) { renderBlocks(state, kSquarePatch); }
void heavyPatchBlocks(benchmark::State& state) { renderBlocks(state, heavyPatch()); }

}  // namespace

BENCHMARK(squarePatch)->Arg(1)->Arg(8)->Arg(16);
BENCHMARK(heavyPatchBlocks)->Arg(1)->Arg(8)->Arg(16);

BENCHMARK_MAIN();
