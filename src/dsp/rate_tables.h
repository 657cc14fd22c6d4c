#pragma once

#include <cstdint>

constexpr int kPitchRatioCount = 4096;
constexpr int kPitchRatioCentre = 2048;
constexpr int kCutoffCoefficientCount = 4096;

// Quantities that depend on the sample rate, rebuilt whenever it changes and read by every voice.
struct RateTables {
    float pitchRatio[kPitchRatioCount];                      // 2^((j - 2048)/768): 1/64-semitone steps
    int32_t cutoffCoefficient[kCutoffCoefficientCount + 1];  // Q31 2·pi·f/rate in 1/32-semitone steps, then 0
    float smoothingRate;
    float sampleRate;
    float baseFrequency;
    float semitoneRatio;
    float middleCIncrement;
};

void buildRateTables(RateTables& tables, float sampleRate);

// The pitch ratio j sixty-fourths of a semitone away from unity (-2048 <= j < 2048).
inline float pitchRatio(const RateTables& tables, int32_t j) { return tables.pitchRatio[j + kPitchRatioCentre]; }
