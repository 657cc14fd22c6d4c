#pragma once

#include <cstdint>

#include "dsp/voice_render.h"

// The control pass: each sounding frame's amplitude, until the voice falls silent. Returns the frames it sounded.
inline int32_t renderPlainGains(Voice& v, const int16_t* noise, int32_t* gains, int32_t wanted,
                                uint32_t tickedModulators) {
    using namespace routing;
    const uint32_t r = v.routing;
    Envelope* const amplitudeSource = r & bit(kAmplitude, kEnvelopeA)   ? &v.envA
                                      : r & bit(kAmplitude, kEnvelopeB) ? &v.envB
                                                                        : nullptr;
    Envelope* const otherEnvelope = amplitudeSource == &v.envA ? &v.envB : &v.envA;
    const uint32_t otherBits = sourceBits(amplitudeSource == &v.envA ? kEnvelopeB : kEnvelopeA);
    if (amplitudeSource && v.active && !(r && tickedModulators) && !(otherEnvelope->active && (r & otherBits)) &&
        !(r & voice_render::modulatorBits(kAmplitude))) {
        // The amplitude envelope is all that ticks, all the amplitude reads and all that ends the voice.
        const int32_t gain = mulQ31(v.masterGain, v.outputLevel);
        const int32_t count = amplitudeSource->tickWhileActive(
            wanted, [&](int32_t frame, int32_t level) { gains[frame] = mulQ31(gain, level << 1); });
        if (count > 0) v.frameNoise = noise[count - 1];
        if (count < wanted) isVoiceSounding(v);
        return count;
    }
    int32_t count = 0;
    for (; count < wanted && isVoiceSounding(v); ++count) {
        v.frameNoise = noise[count];
        tickControlSources(v, tickedModulators);
        gains[count] = voice_render::amplitude(v);
    }
    return count;
}

// A plain chain's frames stage by stage instead of frame by frame: first its envelopes, modulators and amplitude,
// then its oscillators, then its output, each as a loop of its own whose state can stay in registers. Within a
// frame of a plain chain only the amplitude reads another stage, the control sources ticked just before it, so
// each stage keeping its own order gives the frames a frame-by-frame render gives. Returns the frames the voice
// sounded; it goes silent at the first frame whose amplitude source has finished.
template <int kWaveA, int kWaveB>
int32_t renderPlainFrames(Voice& v, const RateTables& tables, const int16_t* noise, int32_t (*output)[2],
                          int32_t frames, uint32_t tickedModulators) {
    constexpr int32_t kStretch = 256;
    int32_t gains[kStretch], signal[kStretch];
    int32_t rendered = 0;
    while (rendered < frames) {
        const int32_t wanted = frames - rendered < kStretch ? frames - rendered : kStretch;
        const int16_t* const stretchNoise = noise + rendered;
        const int32_t count = renderPlainGains(v, stretchNoise, gains, wanted, tickedModulators);
        if (count == 0) break;
        voice_render::preparePlainChain<kWaveA, kWaveB>(v, tables);
        const int16_t lastNoise = v.frameNoise;
        if (kWaveA == kWavePulse && kWaveB == kWaveOff) {
            v.oscA.renderPulseTimes(signal, count);
        } else if (kWaveA == kWaveOff && kWaveB == kWaveOff) {
            for (int32_t i = 0; i < count; ++i) signal[i] = 0;
        } else {
            // The staircase reads the frame's noise.
            for (int32_t i = 0; i < count; ++i) {
                v.frameNoise = stretchNoise[i];
                signal[i] = voice_render::mixOscillators<kWaveA, kWaveB, true>(v, tables, 0);
            }
        }
        v.frameNoise = lastNoise;
        int32_t(*const stretchOutput)[2] = output + rendered;
        for (int32_t i = 0; i < count; ++i) stretchOutput[i][0] = stretchOutput[i][1] = mulQ31(signal[i], gains[i]);
        rendered += count;
        if (count < wanted) break;
    }
    return rendered;
}
