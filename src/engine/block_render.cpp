#include "engine/block_render.h"

#include <algorithm>

#include "dsp/full_chain_render.h"
#include "dsp/smoothing.h"
#include "dsp/voice_render.h"
#include "engine/synth_engine.h"
#include "engine/waveform_renderers.h"

namespace {
// Frames of one voice gathered before they are added to the host buffers.
constexpr int32_t kMixChunk = 256;
// The longest block for which the noise of voices side by side is drawn at once.
constexpr int32_t kGroupFrames = NoiseStream::kCapacity / kGroup;
// Groups whose frames are mixed into the host buffers together.
constexpr int kBandGroups = 4;

bool anySmoothing(Voice* const voices[], int count) {
    for (int n = 0; n < count; ++n)
        if (voices[n]->smoothing.head) return true;
    return false;
}

// Full chains with the same waveforms, stage by stage. While a glide of a parameter is pending they go frame by
// frame and read their waveforms from the voices: glides are brief, and a frame loop for each pair of waveforms
// would cost more to build than it saves.
[[gnu::flatten]] void renderFullGroup(Voice* const voices[kGroup], const RateTables& tables,
                                      const int16_t* const noise[kGroup], int32_t (*const output[kGroup])[2],
                                      int32_t frames, const uint32_t ticked[kGroup], int32_t rendered[kGroup]) {
    auto allSounding = [&] {
        bool all = true;
        for (int n = 0; n < kGroup; ++n) all = all && isVoiceSounding(*voices[n]);
        return all;
    };
    if (!anySmoothing(voices, kGroup)) {
        renderFullFrames<kGroup>(voices, tables, noise, output, frames, ticked, rendered);
        return;
    }
    int32_t modulatorOutputs[kGroup][2][kMixChunk];
    uint32_t peeked[kGroup], frameTicked[kGroup];
    for (int n = 0; n < kGroup; ++n) {
        int32_t* const outputs[2] = {modulatorOutputs[n][0], modulatorOutputs[n][1]};
        peeked[n] = peekModulators(*voices[n], ticked[n], frames, outputs);
        frameTicked[n] = ticked[n] & ~peeked[n];
    }
    int32_t i = 0;
    for (; i < frames && allSounding(); ++i) {
        int16_t frameNoise[kGroup];
        int32_t* accumulators[kGroup];
        for (int n = 0; n < kGroup; ++n) {
            if (peeked[n] & kTickModulatorA) voices[n]->modA.output = modulatorOutputs[n][0][i];
            if (peeked[n] & kTickModulatorB) voices[n]->modB.output = modulatorOutputs[n][1][i];
            frameNoise[n] = voices[n]->frameNoise = noise[n][i];
            stepSmoothing(*voices[n], tables.smoothingRate);
            accumulators[n] = output[n][i];
            accumulators[n][0] = accumulators[n][1] = 0;
        }
        renderVoiceSamples<kWaveAny, kWaveAny, kGroup, false>(voices, tables, frameNoise, accumulators, frameTicked);
    }
    for (int n = 0; n < kGroup; ++n) {
        if (peeked[n] & kTickModulatorA) voices[n]->modA.skipTicks(static_cast<uint32_t>(i));
        if (peeked[n] & kTickModulatorB) voices[n]->modB.skipTicks(static_cast<uint32_t>(i));
    }
    for (int n = 0; n < kGroup; ++n)
        rendered[n] =
            i + frameRendererOf(*voices[n])(*voices[n], tables, noise[n] + i, output[n] + i, frames - i, ticked[n]);
}

// The modulators that tick frame by frame: those the voice reads in this block, and those that cannot skip.
uint32_t tickedModulators(const Voice& voice) {
    uint32_t ticked = kTickModulators;
    if (!(voice.routing & routing::sourceBits(routing::kModulatorA)) && voice.modA.canSkipTicks())
        ticked &= ~kTickModulatorA;
    if (!(voice.routing & routing::sourceBits(routing::kModulatorB)) && voice.modB.canSkipTicks())
        ticked &= ~kTickModulatorB;
    return ticked;
}

// The unread modulators catch up with the frames the voice sounded (they tick only while it routes anything).
void skipUnreadTicks(Voice& voice, uint32_t ticked, int32_t rendered) {
    if (!voice.routing) return;
    if (!(ticked & kTickModulatorA)) voice.modA.skipTicks(static_cast<uint32_t>(rendered));
    if (!(ticked & kTickModulatorB)) voice.modB.skipTicks(static_cast<uint32_t>(rendered));
}

// A voice alone takes its chain stage by stage as voices side by side do; with a glide of a parameter pending, or
// waveforms outside the known ones, frame by frame.
int32_t renderSoundingFrames(Voice& voice, const RateTables& tables, const int16_t* noise, int32_t (*output)[2],
                             int32_t frames) {
    const uint32_t ticked = tickedModulators(voice);
    int32_t rendered;
    if (voice.smoothing.head || rendererIndex(voice) < 0) {
        rendered = frameRendererOf(voice)(voice, tables, noise, output, frames, ticked);
    } else if (voice_render::isPlainChain(voice)) {
        rendered = renderPlainVoice(voice, tables, noise, output, frames, ticked);
    } else {
        Voice* const voices[1] = {&voice};
        int32_t(*const outputs[1])[2] = {output};
        renderFullFrames<1>(voices, tables, &noise, outputs, frames, &ticked, &rendered);
    }
    skipUnreadTicks(voice, ticked, rendered);
    return rendered;
}

// Free-running modulators keep their phase while the voice is silent.
void idleFrames(Voice& voice, const int16_t* noise, int32_t frames) {
    if (frames <= 0) return;
    voice.envA.idleTicks(static_cast<uint32_t>(frames));
    voice.envB.idleTicks(static_cast<uint32_t>(frames));
    voice.modA.idleTicks(noise, frames);
    voice.modB.idleTicks(noise, frames);
}

// After a chunk: a voice that fell silent inside it ends its glides, and its silent frames tick idle.
void finishChunk(Voice& voice, bool& sounding, const int16_t* noise, int32_t rendered, int32_t count) {
    if (sounding && rendered < count) {
        sounding = false;
        disposeSmoothing(voice);
    }
    idleFrames(voice, noise + rendered, count - rendered);
}
}  // namespace

void SynthEngine::renderBlock(float* left, float* right, int32_t frames) {
    if (frames <= 0) return;
    int v = voicesInUse - 1;
    if (frames <= kGroupFrames) {
        // As many groups together as the noise buffer holds for the block.
        const int bandGroups = std::min(kBandGroups, NoiseStream::kCapacity / (kGroup * frames));
        while (v >= kGroup - 1) {
            const int groups = std::min(bandGroups, (v + 1) / kGroup);
            Voice* band[kBandGroups * kGroup];
            for (int n = 0; n < groups * kGroup; ++n) band[n] = &voicePool[v - n];
            renderVoiceGroups(band, groups, left, right, frames);
            v -= groups * kGroup;
        }
    }
    if (v >= 0) {
        NoiseStream noise(noiseSource, (v + 1) * frames);
        for (; v >= 0; --v) renderVoice(voicePool[v], noise, left, right, frames);
    }
    if (!clipping) return;
    limitSamples(left, frames);
    limitSamples(right, frames);
}

void SynthEngine::renderVoice(Voice& voice, NoiseStream& noise, float* left, float* right, int32_t frames) {
    int32_t output[kMixChunk][2];
    // Nothing in the render wakes a voice, so its sounding frames are a prefix of the block.
    bool sounding = true;
    for (int32_t start = 0; start < frames;) {
        int32_t count;
        const int16_t* values = noise.take(std::min(frames - start, kMixChunk), count);
        const int32_t rendered = sounding ? renderSoundingFrames(voice, rateTables, values, output, count) : 0;
        mixVoiceFrames(left + start, right + start, output, rendered);
        finishChunk(voice, sounding, values, rendered, count);
        start += count;
    }
}

void SynthEngine::renderVoiceGroups(Voice* const voices[], int groupCount, float* left, float* right, int32_t frames) {
    const int voiceCount = groupCount * kGroup;
    // Each voice takes the next stretch of the block's noise.
    int16_t values[NoiseStream::kCapacity];
    noiseSource.fill(values, voiceCount * frames);
    int32_t outputs[kBandGroups * kGroup][kMixChunk][2];
    bool sounding[kBandGroups * kGroup];
    int index[kBandGroups];
    bool plain[kBandGroups];
    for (int g = 0; g < groupCount; ++g) {
        Voice* const* group = voices + g * kGroup;
        index[g] = rendererIndex(*group[0]);
        plain[g] = true;
        for (int n = 0; n < kGroup; ++n) {
            // A voice silent from the start renders nothing: the renderers would only find it so.
            sounding[g * kGroup + n] = ::isVoiceSounding(*group[n]);
            if (!sounding[g * kGroup + n]) disposeSmoothing(*group[n]);
            if (rendererIndex(*group[n]) != index[g]) index[g] = -1;
            plain[g] = plain[g] && voice_render::isPlainChain(*group[n]);
        }
    }
    for (int32_t start = 0; start < frames; start += kMixChunk) {
        const int32_t count = std::min(frames - start, kMixChunk);
        const int16_t* noise[kBandGroups * kGroup];
        int32_t(*output[kBandGroups * kGroup])[2];
        int32_t rendered[kBandGroups * kGroup];
        for (int n = 0; n < voiceCount; ++n) {
            noise[n] = values + n * frames + start;
            output[n] = outputs[n];
            rendered[n] = 0;
        }
        auto allSounding = [&](int g) {
            bool all = true;
            for (int n = g * kGroup; n < (g + 1) * kGroup; ++n) all = all && sounding[n];
            return all;
        };
        for (int g = 0; g < groupCount; ++g) {
            const int first = g * kGroup;
            if (allSounding(g) && index[g] >= 0) {
                // Groups of full chains go together, two or four, which fills the output stage's lanes; only that
                // stage gains from it, so with a glide pending they go apart.
                auto fullChainsTogether = [&](int groups) {
                    if (g + groups > groupCount || anySmoothing(voices + first, groups * kGroup)) return false;
                    for (int k = g; k < g + groups; ++k)
                        if (plain[k] || index[k] != index[g] || !allSounding(k)) return false;
                    return true;
                };
                const int groups = fullChainsTogether(4) ? 4 : fullChainsTogether(2) ? 2 : 1;
                const int together = groups * kGroup;
                uint32_t ticked[4 * kGroup];
                for (int n = 0; n < together; ++n) ticked[n] = tickedModulators(*voices[first + n]);
                if (groups == 4)
                    renderFullFrames<4 * kGroup>(voices + first, rateTables, noise + first, output + first, count,
                                                 ticked, rendered + first);
                else if (groups == 2)
                    renderFullFrames<2 * kGroup>(voices + first, rateTables, noise + first, output + first, count,
                                                 ticked, rendered + first);
                else
                    (plain[g] ? &renderPlainGroup : &renderFullGroup)(voices + first, rateTables, noise + first,
                                                                      output + first, count, ticked, rendered + first);
                for (int n = 0; n < together; ++n) skipUnreadTicks(*voices[first + n], ticked[n], rendered[first + n]);
                g += groups - 1;
            } else {
                for (int n = first; n < first + kGroup; ++n)
                    if (sounding[n])
                        rendered[n] = renderSoundingFrames(*voices[n], rateTables, noise[n], output[n], count);
            }
        }
        mixVoicesFrames(left + start, right + start, output, rendered, voiceCount);
        for (int n = 0; n < voiceCount; ++n) finishChunk(*voices[n], sounding[n], noise[n], rendered[n], count);
    }
}
