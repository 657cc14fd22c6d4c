#include "engine/block_render.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "dsp/smoothing.h"
#include "dsp/voice_render.h"
#include "engine/synth_engine.h"

namespace {
// Frames of one voice gathered before they are added to the host buffers.
constexpr int32_t kMixChunk = 256;

// A voice's sounding frames with its waveforms fixed, since nothing inside a block changes them.
// Flattened: at this size the inliner would otherwise leave the chain's stages as calls.
template <int kWaveA, int kWaveB>
[[gnu::flatten]] int32_t renderFrames(Voice& voice, const RateTables& tables, int16_t& noiseWord,
                                      const int16_t* noise, int32_t (*output)[2], int32_t frames)
{
    int32_t i = 0;
    for (; i < frames && isVoiceSounding(voice); ++i) {
        noiseWord = noise[i];
        stepSmoothing(voice, tables.smoothingRate);
        output[i][0] = output[i][1] = 0;
        renderVoiceSample<kWaveA, kWaveB>(voice, tables, noise[i], output[i]);
    }
    return i;
}

using FrameRenderer = decltype(&renderFrames<kWaveAny, kWaveAny>);

template <std::size_t... kPairs>
constexpr std::array<FrameRenderer, sizeof...(kPairs)> frameRenderers(std::index_sequence<kPairs...>)
{
    return {&renderFrames<static_cast<int>(kPairs / kWaveCount), static_cast<int>(kPairs % kWaveCount)>...};
}

// Indexed by waveform A times kWaveCount plus waveform B.
constexpr auto kFrameRenderers = frameRenderers(std::make_index_sequence<kWaveCount * kWaveCount>());

FrameRenderer frameRendererFor(const Voice& voice)
{
    const int a = voice.oscA.waveform, b = voice.oscB.waveform;
    if (a < 0 || a >= kWaveCount || b < 0 || b >= kWaveCount)
        return &renderFrames<kWaveAny, kWaveAny>;
    return kFrameRenderers[a * kWaveCount + b];
}
} // namespace

void SynthEngine::renderBlock(float* left, float* right, int32_t frames)
{
    if (frames <= 0)
        return;
    NoiseStream noise(noise_, voiceCount_ * frames);
    for (int v = voiceCount_ - 1; v >= 0; --v)
        renderVoice(voices_[v], noise, left, right, frames);
    if (!clipOutput_)
        return;
    for (int32_t i = 0; i < frames; ++i) {
        left[i] = limitSample(left[i]);
        right[i] = limitSample(right[i]);
    }
}

void SynthEngine::renderVoice(Voice& voice, NoiseStream& noise, float* left, float* right, int32_t frames)
{
    int32_t output[kMixChunk][2];
    // Nothing in the render wakes a voice, so its sounding frames are a prefix of the block.
    bool sounding = true;
    for (int32_t start = 0; start < frames;) {
        int32_t count;
        const int16_t* values = noise.take(std::min(frames - start, kMixChunk), count);
        int32_t rendered = 0;
        if (sounding) {
            rendered = renderSoundingFrames(voice, values, output, count);
            mixVoiceFrames(left + start, right + start, output, rendered);
            if (rendered < count) {
                sounding = false;
                disposeSmoothing(voice);
            }
        }
        idleFrames(voice, values + rendered, count - rendered);
        start += count;
    }
}

int32_t SynthEngine::renderSoundingFrames(Voice& voice, const int16_t* noise, int32_t (*output)[2], int32_t frames)
{
    return frameRendererFor(voice)(voice, tables_, noise_.output, noise, output, frames);
}

void SynthEngine::idleFrames(Voice& voice, const int16_t* noise, int32_t frames)
{
    if (frames <= 0)
        return;
    // Free-running modulators keep their phase while the voice is silent.
    voice.envA.idleTicks(static_cast<uint32_t>(frames));
    voice.envB.idleTicks(static_cast<uint32_t>(frames));
    voice.modA.idleTicks(noise, frames);
    voice.modB.idleTicks(noise, frames);
    noise_.output = noise[frames - 1];
}
