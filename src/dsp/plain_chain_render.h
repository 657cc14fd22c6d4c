#pragma once

#include <cstdint>
#include <optional>

#include "dsp/voice_render.h"

namespace plain_chain {

// The envelope that is all a voice's control stage ticks, all its amplitude reads and all that ends it, if one is.
inline Envelope* soleAmplitudeEnvelope(Voice& v, uint32_t tickedModulators) {
    if (v.routing & voice_render::modulatorBits(routing::kAmplitude)) return nullptr;
    return soleTickingEnvelope(v, tickedModulators);
}

// After a stretch of a sole amplitude envelope: the voice keeps the noise of its last frame, and one that fell
// silent inside the stretch is marked so.
inline void finishSoleEnvelopeStretch(Voice& v, const int16_t* noise, int32_t count, int32_t wanted) {
    if (count > 0) v.frameNoise = noise[count - 1];
    if (count < wanted) isVoiceSounding(v);
}

// The control stage of wanted frames of each voice, with each sounding frame's amplitude applied to its signal:
// the output frames, until the voice falls silent. counts[n] says how many frames voice n sounded. A pair of sole
// amplitude envelopes ticks side by side.
template <int kCount>
void renderOutputs(Voice* const voices[kCount], const int16_t* const noise[kCount], const int32_t (*signal)[256],
                   int32_t (*const output[kCount])[2], int32_t wanted, const uint32_t tickedModulators[kCount],
                   int32_t counts[kCount]) {
    Envelope* sole[kCount];
    int32_t levelGain[kCount];
    for (int n = 0; n < kCount; ++n) {
        sole[n] = soleAmplitudeEnvelope(*voices[n], tickedModulators[n]);
        levelGain[n] = mulQ31(voices[n]->masterGain, voices[n]->outputLevel);
    }
    // The centre pan adds the sample to both sides of silent accumulators.
    auto outputOf = [&](int n) {
        return [gain = levelGain[n], in = signal[n], out = output[n]](int32_t frame, int32_t level) {
            out[frame][0] = out[frame][1] = mulQ31(in[frame], mulQ31(gain, level << 1));
        };
    };
    int n = 0;
    for (; n + 1 < kCount && sole[n] && sole[n + 1]; n += 2) {
        Envelope::tickWhileActive(*sole[n], *sole[n + 1], wanted, outputOf(n), outputOf(n + 1), counts + n);
        finishSoleEnvelopeStretch(*voices[n], noise[n], counts[n], wanted);
        finishSoleEnvelopeStretch(*voices[n + 1], noise[n + 1], counts[n + 1], wanted);
    }
    for (; n < kCount; ++n) {
        Voice& v = *voices[n];
        if (sole[n]) {
            counts[n] = sole[n]->tickWhileActive(wanted, outputOf(n));
            finishSoleEnvelopeStretch(v, noise[n], counts[n], wanted);
            continue;
        }
        int32_t count = 0;
        for (; count < wanted && isVoiceSounding(v); ++count) {
            v.frameNoise = noise[n][count];
            tickControlSources(v, tickedModulators[n]);
            output[n][count][0] = output[n][count][1] = mulQ31(signal[n][count], voice_render::amplitude(v));
        }
        counts[n] = count;
    }
}

// The oscillator stage of count frames.
template <int kWaveA, int kWaveB>
[[gnu::flatten, gnu::noinline]] void renderSignal(Voice& v, const RateTables& tables, const int16_t* noise,
                                                  int32_t* signal, int32_t count) {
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

// renderSignal for the voice's waveforms.
using SignalRenderer = void (*)(Voice& v, const RateTables& tables, const int16_t* noise, int32_t* signal,
                                int32_t count);

}  // namespace plain_chain

// Plain chains' frames stage by stage instead of frame by frame: first their oscillators, then their envelopes,
// modulators and amplitudes, applied to the signal as they go, each as a loop of its own whose state can stay in
// registers. Within a frame of a plain chain only the amplitude reads another stage, the control sources ticked
// just before it, so each stage keeping its own order gives the frames a frame-by-frame render gives.
// rendered[n] says how many frames voice n sounded: it goes silent at the first frame whose amplitude source has
// finished. The oscillators run ahead over the whole stretch; a voice that falls silent inside it has them run
// again from where they were, over the frames it sounded. The voices share their waveforms, and renderSignal is
// the oscillator stage for them.
template <int kCount>
void renderPlainFrames(Voice* const voices[kCount], const RateTables& tables, const int16_t* const noise[kCount],
                       int32_t (*const output[kCount])[2], int32_t frames, const uint32_t tickedModulators[kCount],
                       int32_t rendered[kCount], plain_chain::SignalRenderer renderSignal) {
    constexpr int32_t kStretch = 256;
    int32_t signal[kCount][kStretch];
    bool sounding = true;
    for (int n = 0; n < kCount; ++n) rendered[n] = 0;
    for (int32_t start = 0; start < frames && sounding; start += kStretch) {
        const int32_t wanted = frames - start < kStretch ? frames - start : kStretch;
        const int16_t* stretchNoise[kCount];
        int32_t(*stretchOutput[kCount])[2];
        // Copies, not default-made oscillators, which would look up the step table.
        std::optional<Oscillator> savedA[kCount], savedB[kCount];
        for (int n = 0; n < kCount; ++n) {
            Voice& v = *voices[n];
            stretchNoise[n] = noise[n] + start;
            stretchOutput[n] = output[n] + start;
            // A voice already silent sounds no frame.
            if (!v.active) continue;
            savedA[n].emplace(v.oscA);
            savedB[n].emplace(v.oscB);
            renderSignal(v, tables, stretchNoise[n], signal[n], wanted);
        }
        int32_t counts[kCount];
        plain_chain::renderOutputs<kCount>(voices, stretchNoise, signal, stretchOutput, wanted, tickedModulators,
                                           counts);
        sounding = false;
        for (int n = 0; n < kCount; ++n) {
            Voice& v = *voices[n];
            if (counts[n] < wanted && savedA[n]) {
                v.oscA = *savedA[n];
                v.oscB = *savedB[n];
                if (counts[n] > 0) renderSignal(v, tables, stretchNoise[n], signal[n], counts[n]);
            }
            rendered[n] += counts[n];
            sounding = sounding || counts[n] == wanted;
        }
    }
}
