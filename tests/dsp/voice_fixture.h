#pragma once

#include <array>
#include <memory>

#include "dsp/noise_source.h"
#include "dsp/rate_tables.h"
#include "dsp/smoothing.h"
#include "dsp/voice.h"
#include "dsp/voice_parameters.h"
#include "dsp/voice_render.h"
#include "patch/parameter_table.h"

// The built-in "Square" patch, from the parameter table's defaults.
inline const std::array<int, kVoiceParamCount> kSquarePatch = [] {
    std::array<int, kVoiceParamCount> patch{};
    for (int index = 0; index < kVoiceParamCount; ++index) patch[index] = parameterDefault(index);
    return patch;
}();

inline const RateTables& tables48k() {
    static const std::unique_ptr<RateTables> tables = [] {
        auto t = std::make_unique<RateTables>();
        buildRateTables(*t, 48000);
        return t;
    }();
    return *tables;
}

// A voice with a loaded patch and a struck note, as the note logic leaves it.
struct VoiceFixture {
    const RateTables& tables = tables48k();
    NoiseSource noise;
    Voice voice;

    explicit VoiceFixture(const std::array<int, kVoiceParamCount>& patch = kSquarePatch) {
        prepareVoice(voice, tables, &noise.output);
        voice.masterGain = 0x7FFFFFFF;
        load(patch);
    }

    void load(const std::array<int, kVoiceParamCount>& patch) {
        for (int index = kVoiceParamCount - 1; index >= 0; --index)
            applyVoiceParameter(voice, tables, index, patch[index], false);
    }

    void strike(int note) { startVoiceNote(voice, tables, note, true); }

    // One frame as the block render runs it; returns the left and right values.
    std::array<int32_t, 2> frame() {
        noise.step();
        std::array<int32_t, 2> out{};
        if (isVoiceSounding(voice)) {
            stepSmoothing(voice, tables.smoothingRate);
            renderVoiceSample(voice, tables, noise.output, out.data());
        }
        return out;
    }
};
