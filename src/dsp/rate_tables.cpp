#include "dsp/rate_tables.h"

#include <algorithm>
#include <numbers>

#include "util/power.h"

namespace {

void buildCutoffCoefficients(RateTables& tables) {
    const float r = tables.semitoneRatio;
    const float h = tables.baseFrequency * 0.5f;
    const float g = static_cast<float>(static_cast<long double>(tables.sampleRate) * 0.09);
    const float l = static_cast<float>(2 * std::numbers::pi_v<long double> / tables.sampleRate * 2147483647.0L);
    const float m = h * l;
    // Half the note frequency is the filter's corner; it is held below 0.09 of the rate for stability.
    for (int k = kCutoffCoefficientCount - 1; k >= 0; --k) {
        const float o = power(r, k / 32.0L);
        const long double coefficient =
            static_cast<long double>(h) * o < g ? static_cast<long double>(m) * o : static_cast<long double>(g) * l;
        tables.cutoffCoefficient[k] = static_cast<int32_t>(coefficient);
    }
    tables.cutoffCoefficient[kCutoffCoefficientCount] = 0;
}

void buildPitchRatios(RateTables& tables) {
    for (int j = kPitchRatioCount - 1; j >= 0; --j)
        tables.pitchRatio[j] = power(tables.semitoneRatio, (j - kPitchRatioCentre) / 64.0L);
    tables.pitchRatio[kPitchRatioCentre] = 1.0f;
}

}  // namespace

void buildRateTables(RateTables& tables, float sampleRate) {
    tables.sampleRate = sampleRate;
    // Held at one whole step per frame, so that no rate makes a glide overshoot.
    tables.smoothingRate = std::min(24 / sampleRate, 1.0f);
    tables.semitoneRatio = power(2, 1.0f / 12);
    tables.baseFrequency = power(tables.semitoneRatio, 3) * 6.875f;
    tables.middleCIncrement = static_cast<float>(static_cast<long double>(power(tables.semitoneRatio, 60)) *
                                                 tables.baseFrequency / sampleRate);
    buildCutoffCoefficients(tables);
    buildPitchRatios(tables);
}
