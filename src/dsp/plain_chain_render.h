#pragma once

#include <cstdint>

#include "dsp/voice_render.h"

namespace plain_chain {

// The envelope that is all a voice's control stage ticks, all its amplitude reads and all that ends it, if one is.
inline Envelope* soleAmplitudeEnvelope(Voice& v, uint32_t tickedModulators) {
    using namespace routing;
    const uint32_t r = v.routing;
    const bool fromA = r & bit(kAmplitude, kEnvelopeA);
    if (!v.active || !(fromA || (r & bit(kAmplitude, kEnvelopeB))) || (r && tickedModulators) ||
        (r & voice_render::modulatorBits(kAmplitude)))
        return nullptr;
    const Envelope& other = fromA ? v.envB : v.envA;
    if (other.active && (r & sourceBits(fromA ? kEnvelopeB : kEnvelopeA))) return nullptr;
    return fromA ? &v.envA : &v.envB;
}

// After a stretch of a sole amplitude envelope: the voice keeps the noise of its last frame, and one that fell
// silent inside the stretch is marked so.
inline void finishSoleEnvelopeStretch(Voice& v, const int16_t* noise, int32_t count, int32_t wanted) {
    if (count > 0) v.frameNoise = noise[count - 1];
    if (count < wanted) isVoiceSounding(v);
}

// The control stage of wanted frames of each voice: each sounding frame's amplitude, until the voice falls silent.
// counts[n] says how many frames voice n sounded. A pair of sole amplitude envelopes ticks side by side.
template <int kCount>
void renderGains(Voice* const voices[kCount], const int16_t* const noise[kCount], int32_t (*gains)[256], int32_t wanted,
                 const uint32_t tickedModulators[kCount], int32_t counts[kCount]) {
    Envelope* sole[kCount];
    int32_t levelGain[kCount];
    for (int n = 0; n < kCount; ++n) {
        sole[n] = soleAmplitudeEnvelope(*voices[n], tickedModulators[n]);
        levelGain[n] = mulQ31(voices[n]->masterGain, voices[n]->outputLevel);
    }
    int n = 0;
    for (; n + 1 < kCount && sole[n] && sole[n + 1]; n += 2) {
        int32_t* const first = gains[n];
        int32_t* const second = gains[n + 1];
        const int32_t firstGain = levelGain[n], secondGain = levelGain[n + 1];
        Envelope::tickWhileActive(
            *sole[n], *sole[n + 1], wanted,
            [&](int32_t frame, int32_t level) { first[frame] = mulQ31(firstGain, level << 1); },
            [&](int32_t frame, int32_t level) { second[frame] = mulQ31(secondGain, level << 1); }, counts + n);
        finishSoleEnvelopeStretch(*voices[n], noise[n], counts[n], wanted);
        finishSoleEnvelopeStretch(*voices[n + 1], noise[n + 1], counts[n + 1], wanted);
    }
    for (; n < kCount; ++n) {
        Voice& v = *voices[n];
        int32_t* const own = gains[n];
        if (sole[n]) {
            const int32_t gain = levelGain[n];
            counts[n] = sole[n]->tickWhileActive(
                wanted, [&](int32_t frame, int32_t level) { own[frame] = mulQ31(gain, level << 1); });
            finishSoleEnvelopeStretch(v, noise[n], counts[n], wanted);
            continue;
        }
        int32_t count = 0;
        for (; count < wanted && isVoiceSounding(v); ++count) {
            v.frameNoise = noise[n][count];
            tickControlSources(v, tickedModulators[n]);
            own[count] = voice_render::amplitude(v);
        }
        counts[n] = count;
    }
}

// The oscillator stage of count frames.
template <int kWaveA, int kWaveB>
void renderSignal(Voice& v, const RateTables& tables, const int16_t* noise, int32_t* signal, int32_t count) {
    voice_render::preparePlainChain<kWaveA, kWaveB>(v, tables);
    if (kWaveA == kWavePulse && kWaveB == kWaveOff) {
        v.oscA.renderPulseTimes(signal, count);
    } else if (kWaveA == kWaveOff && kWaveB == kWaveOff) {
        for (int32_t i = 0; i < count; ++i) signal[i] = 0;
    } else {
        // The staircase reads the frame's noise.
        const int16_t lastNoise = v.frameNoise;
        for (int32_t i = 0; i < count; ++i) {
            v.frameNoise = noise[i];
            signal[i] = voice_render::mixOscillators<kWaveA, kWaveB, true>(v, tables, 0);
        }
        v.frameNoise = lastNoise;
    }
}

}  // namespace plain_chain

// Plain chains' frames stage by stage instead of frame by frame: first their envelopes, modulators and
// amplitudes, then their oscillators, then their output, each as a loop of its own whose state can stay in
// registers. Within a frame of a plain chain only the amplitude reads another stage, the control sources ticked
// just before it, so each stage keeping its own order gives the frames a frame-by-frame render gives.
// rendered[n] says how many frames voice n sounded: it goes silent at the first frame whose amplitude source has
// finished.
template <int kWaveA, int kWaveB, int kCount>
void renderPlainFrames(Voice* const voices[kCount], const RateTables& tables, const int16_t* const noise[kCount],
                       int32_t (*const output[kCount])[2], int32_t frames, const uint32_t tickedModulators[kCount],
                       int32_t rendered[kCount]) {
    constexpr int32_t kStretch = 256;
    int32_t gains[kCount][kStretch], signal[kStretch];
    bool sounding = true;
    for (int n = 0; n < kCount; ++n) rendered[n] = 0;
    for (int32_t start = 0; start < frames && sounding; start += kStretch) {
        const int32_t wanted = frames - start < kStretch ? frames - start : kStretch;
        const int16_t* stretchNoise[kCount];
        for (int n = 0; n < kCount; ++n) stretchNoise[n] = noise[n] + start;
        int32_t counts[kCount];
        plain_chain::renderGains<kCount>(voices, stretchNoise, gains, wanted, tickedModulators, counts);
        sounding = false;
        for (int n = 0; n < kCount; ++n) {
            const int32_t count = counts[n];
            if (count == 0) continue;
            plain_chain::renderSignal<kWaveA, kWaveB>(*voices[n], tables, stretchNoise[n], signal, count);
            int32_t(*const frame)[2] = output[n] + start;
            for (int32_t i = 0; i < count; ++i) frame[i][0] = frame[i][1] = mulQ31(signal[i], gains[n][i]);
            rendered[n] += count;
            sounding = sounding || count == wanted;
        }
    }
}
