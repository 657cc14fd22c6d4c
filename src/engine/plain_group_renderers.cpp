#include <array>
#include <cstddef>
#include <utility>

#include "dsp/plain_chain_render.h"
#include "engine/waveform_renderers.h"

namespace {

template <std::size_t... kPairs>
constexpr std::array<plain_chain::SignalRenderer, sizeof...(kPairs)> signalRenderers(std::index_sequence<kPairs...>) {
    return {
        &plain_chain::renderSignal<static_cast<int>(kPairs / kWaveCount), static_cast<int>(kPairs % kWaveCount)>...};
}

// Indexed by waveform A times kWaveCount plus waveform B.
constexpr auto kSignalRenderers = signalRenderers(std::make_index_sequence<kWaveCount * kWaveCount>());

}  // namespace

// The voices' dependency chains are independent, so the processor overlaps them. Once one falls silent, each of
// them finishes alone.
[[gnu::flatten]] void renderPlainGroup(Voice* const voices[kGroup], const RateTables& tables,
                                       const int16_t* const noise[kGroup], int32_t (*const output[kGroup])[2],
                                       int32_t frames, const uint32_t ticked[kGroup], int32_t rendered[kGroup]) {
    renderPlainFrames<kGroup>(voices, tables, noise, output, frames, ticked, rendered,
                              kSignalRenderers[rendererIndex(*voices[0])]);
}

[[gnu::flatten]] int32_t renderPlainVoice(Voice& voice, const RateTables& tables, const int16_t* noise,
                                          int32_t (*output)[2], int32_t frames, uint32_t ticked) {
    Voice* const voices[1] = {&voice};
    int32_t(*const outputs[1])[2] = {output};
    int32_t rendered;
    renderPlainFrames<1>(voices, tables, &noise, outputs, frames, &ticked, &rendered,
                         kSignalRenderers[rendererIndex(voice)]);
    return rendered;
}
