#include "engine/block_render.h"

#include <algorithm>

#include "dsp/smoothing.h"
#include "dsp/voice_render.h"
#include "engine/synth_engine.h"

namespace {
// Frames of one voice gathered before they are added to the host buffers.
constexpr int32_t kMixChunk = 256;
} // namespace

void SynthEngine::renderBlock(float* left, float* right, int32_t frames)
{
    if (frames <= 0)
        return;
    for (int v = voiceCount_ - 1; v >= 0; --v)
        renderVoice(voices_[v], left, right, frames);
    if (!clipOutput_)
        return;
    for (int32_t i = 0; i < frames; ++i) {
        left[i] = limitSample(left[i]);
        right[i] = limitSample(right[i]);
    }
}

void SynthEngine::renderVoice(Voice& voice, float* left, float* right, int32_t frames)
{
    // Nothing in the render wakes a voice, so its sounding frames are a prefix of the block.
    const int32_t sounding = renderSoundingFrames(voice, left, right, frames);
    if (sounding < frames) {
        disposeSmoothing(voice);
        idleFrames(voice, frames - sounding);
    }
}

int32_t SynthEngine::renderSoundingFrames(Voice& voice, float* left, float* right, int32_t frames)
{
    int32_t output[kMixChunk][2];
    for (int32_t start = 0; start < frames; start += kMixChunk) {
        const int32_t count = std::min(frames - start, kMixChunk);
        int32_t i = 0;
        for (; i < count && ::isVoiceSounding(voice); ++i) {
            noise_.step();
            stepSmoothing(voice, tables_.smoothingRate);
            output[i][0] = output[i][1] = 0;
            renderVoiceSample(voice, tables_, noise_.output, output[i]);
        }
        mixVoiceFrames(left + start, right + start, output, i);
        if (i < count)
            return start + i;
    }
    return frames;
}

void SynthEngine::idleFrames(Voice& voice, int32_t frames)
{
    // Free-running modulators keep their phase while the voice is silent.
    for (int32_t i = 0; i < frames; ++i) {
        noise_.step();
        voice.envA.idleTick();
        voice.envB.idleTick();
        voice.modA.idleTick();
        voice.modB.idleTick();
    }
}
