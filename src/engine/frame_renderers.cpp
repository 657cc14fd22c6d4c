/*
 * Renders a single voice frame by frame through code specialised at compile time for its pair of
 * waveforms. An index sequence expands into a table of instantiations, one for each known pair,
 * and frameRendererOf picks from it by the voice's present waveforms.
 */
#include <array>
#include <cstddef>
#include <utility>

#include "dsp/smoothing.h"
#include "dsp/voice_render.h"
#include "engine/waveform_renderers.h"

namespace {

template <int kWaveA, int kWaveB>
inline void renderFrame(Voice& voice, const RateTables& tables, int16_t noise, int32_t output[2], uint32_t ticked) {
    // The engine prepares a voice with the address of this field, so the sample is stored before
    // smoothing and rendering run.
    voice.frameNoise = noise;
    stepSmoothing(voice, tables.smoothingRate);
    output[0] = output[1] = 0;
    renderVoiceSample<kWaveA, kWaveB>(voice, tables, noise, output, ticked);
}

// Flattened: at this size the inliner would otherwise leave the chain's stages as calls.
template <int kWaveA, int kWaveB>
[[gnu::flatten, gnu::noinline]] int32_t renderFrames(Voice& voice, const RateTables& tables, const int16_t* noise,
                                                     int32_t (*output)[2], int32_t frames, uint32_t ticked) {
    int32_t i = 0;
    // The test precedes each frame, so a voice that is already silent returns 0 and its output
    // stays unwritten.
    for (; i < frames && isVoiceSounding(voice); ++i)
        renderFrame<kWaveA, kWaveB>(voice, tables, noise[i], output[i], ticked);
    return i;
}

template <std::size_t... kPairs>
constexpr std::array<FrameRenderer, sizeof...(kPairs)> frameRenderers(std::index_sequence<kPairs...>) {
    // Quotient and remainder undo rendererIndex's a * kWaveCount + b.
    return {&renderFrames<static_cast<int>(kPairs / kWaveCount), static_cast<int>(kPairs % kWaveCount)>...};
}

// Indexed by waveform A times kWaveCount plus waveform B.
constexpr auto kFrameRenderers = frameRenderers(std::make_index_sequence<kWaveCount * kWaveCount>());

}  // namespace

FrameRenderer frameRendererOf(const Voice& voice) {
    const int index = rendererIndex(voice);
    // Unknown waveforms give -1, which must not index the table.
    return index < 0 ? &renderFrames<kWaveAny, kWaveAny> : kFrameRenderers[index];
}
