#pragma once

#include <cstdint>

#include "dsp/envelope.h"
#include "dsp/modulator.h"
#include "dsp/oscillator.h"
#include "dsp/rate_tables.h"
#include "dsp/smoothing_entry.h"
#include "patch/parameter_ids.h"

enum FilterMode : uint8_t { kFilterNone, kFilterLow, kFilterHigh, kFilterBand, kFilterNotch };

// Everything one sounding note needs; fields point into the record, so it is never copied.
struct Voice {
    // Note and output.
    float note = 0;
    int32_t outputLevel = 0;
    int32_t panPosition = 0;
    int32_t ampModDepth = 0;
    int32_t panModDepth = 0;
    int32_t masterGain = 0;
    int32_t keyPosition = 0;
    int32_t gateLevel = 0;
    uint8_t program = 0;
    uint8_t gate = 0;
    uint8_t active = 0;
    // Control sources.
    Envelope envA, envB;
    Modulator modA, modB;
    float envKeyScaleA = 0, envKeyScaleB = 0, modKeyScaleA = 0, modKeyScaleB = 0;
    // What setVoicePitch last worked out, and from what.
    struct PitchFactors {
        bool valid = false;
        float pitch = 0;
        float keyScales[4] = {};
        float target = 0;
        int32_t keyPosition = 0;
        float factors[4] = {};
    } pitchFactors;
    uint32_t routing = 0;
    // Oscillators and mixer.
    Oscillator oscA, oscB;
    float octaveFactor = 0;
    float glideCurrent = 0;
    float glideCoef = 0;
    float pitchTarget = 0;
    float levelA = 0, levelB = 0;
    int32_t noiseLevel = 0;
    int32_t pitchModDepth = 0, pitchEnvDepth = 0;
    int32_t detuneModDepth = 0, detuneEnvDepth = 0;
    int32_t widthModDepth = 0, widthEnvDepth = 0;
    int32_t pulseWidthA = 0, pulseWidthB = 0;
    int32_t detuneIndex = 0;
    uint8_t glideOn = 0;
    uint8_t oscBKeytrack = 0;
    uint8_t ringMod = 0;
    // Main filter.
    int32_t filterHigh = 0, filterBand = 0, filterLow = 0;
    int32_t cutoff = 0;
    int32_t resonance = 0;
    int32_t filterKeytrack = 0;
    int32_t cutoffModDepth = 0, cutoffEnvDepth = 0;
    int32_t keyGlide = 0;
    int32_t keyGlideCoef = 0;
    uint8_t filterMode = 0;
    uint8_t filterTrigger = 0;
    // Waveshaper and its filter.
    int32_t shaperHigh = 0, shaperBand = 0, shaperLow = 0;
    int32_t shaperCoef = 0;
    int32_t shaperResonance = 0;
    int32_t shaperDepth = 0;
    int32_t shaperMode = 0;
    int32_t shaperLimit = 0;
    int32_t shaperDc = 0;
    // Pending parameter glides.
    SmoothingList smoothing;
    // The value each per-program parameter was last applied with (-1: unknown), trusted once a whole program
    // has been applied.
    int16_t appliedValues[kProgramParamCount] = {};
    bool appliedValuesKnown = false;
    // This frame's value of the shared noise; voices rendered side by side each need their own.
    int16_t frameNoise = 0;

    Voice() = default;
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;
};

// A frame's envelope levels and modulator outputs, as the destinations read them.
struct SourceValues {
    int32_t envelopeA, envelopeB, modulatorA, modulatorB;
};

inline SourceValues sourcesOf(const Voice& v) { return {v.envA.level, v.envB.level, v.modA.output, v.modB.output}; }

// Whether the voice still sounds; clears `active` once its amplitude source has finished.
inline bool isVoiceSounding(Voice& v) {
    if (!v.active) return false;
    using namespace routing;
    Envelope* amplitude = v.routing & bit(kAmplitude, kEnvelopeA)   ? &v.envA
                          : v.routing & bit(kAmplitude, kEnvelopeB) ? &v.envB
                                                                    : nullptr;
    if (amplitude) {
        if (amplitude->active) return true;
    } else if (v.gate || v.gateLevel >= 0x1FFFFF) {
        return true;
    } else {
        v.gateLevel = 0;
    }
    v.active = 0;
    return false;
}

// Readies a voice of a newly built pool for the engine's rate and noise source.
void prepareVoice(Voice& v, const RateTables& tables, const int16_t* noise);

// Aims the voice at pitch (semitones, 60 is middle C): the oscillator target, the filter's key position
// and the key scaling of the envelopes and modulators.
void setVoicePitch(Voice& v, const RateTables& tables, float pitch);

// Gives the voice a note at its own pitch; a retriggered note also opens the gate, restarts the
// envelopes and modulators and strikes or clears the filters.
void startVoiceNote(Voice& v, const RateTables& tables, int note, bool retrigger);
