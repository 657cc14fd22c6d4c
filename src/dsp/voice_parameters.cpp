#include "dsp/voice_parameters.h"

#include <algorithm>

#include "dsp/filter.h"
#include "dsp/fixed_point.h"
#include "dsp/smoothing.h"
#include "patch/parameter_ids.h"
#include "util/power.h"

namespace {

// Top steps of parameters whose larger stored bytes would index past a table or overflow a shift.
constexpr int kCoarseTuneTop = 62;
constexpr int kKeytrackTop = 8;

// Select parameters: bit 0 of the value picks the A source, bit 1 the B source.
void setSelect(Voice& v, uint32_t a, uint32_t b, int value) {
    v.routing = (v.routing & ~(a | b)) | (value & 1 ? a : 0) | (value & 2 ? b : 0);
}

void selectEnvelopes(Voice& v, routing::Destination destination, int value) {
    setSelect(v, routing::bit(destination, routing::kEnvelopeA), routing::bit(destination, routing::kEnvelopeB), value);
}

void selectModulators(Voice& v, routing::Destination destination, int value) {
    setSelect(v, routing::bit(destination, routing::kModulatorA), routing::bit(destination, routing::kModulatorB),
              value);
}

int32_t pitchModulatorDepth(int value) {
    // A signed square law: fine control near zero; the first product rounds so that 0 gives exactly -1.
    const float magnitude = static_cast<float>(onesAbs(value - 128)) * 0.007874016f;
    const long double d = magnitude * (value * static_cast<long double>(0.0078125f) - 1) * 2147483648.0L;
    return static_cast<int32_t>(d);
}

int32_t modulatorSpeed(int value, const RateTables& tables) {
    const float x = static_cast<float>((value + 1) * 0.00390625);
    const long double frequency = static_cast<long double>(power(x, 2)) * tables.baseFrequency * 4.0L;
    return static_cast<int32_t>(4294967295.0L / (48000.0L / frequency));
}

void setShaperDepth(Voice& v, int value) {
    const float x = value * 0.00390625f;
    const float square = power(x, 2);
    v.shaperDepth = static_cast<int32_t>(square * 2147483648.0L);
    v.shaperLimit = value > 32 ? static_cast<int32_t>(33554432.0L / square) : 0;
}

void setGlideRate(Voice& v, int value, const RateTables& tables) {
    // Below about 16 kHz the fastest rates would step past the target; one step reaches it at once.
    v.glideCoef = std::min(power((value + 1) * 63.0L / tables.sampleRate, 4.0L), 1.0f);
    v.keyGlideCoef = static_cast<int32_t>(std::min(v.glideCoef * 2147483648.0L, 2147483647.0L));
}

void setSyncMode(Voice& v, int value) {
    v.oscA.syncSource = value == 2 ? &v.oscB.wrapped : nullptr;
    v.oscB.syncSource = value == 1 ? &v.oscA.wrapped : nullptr;
}

int32_t filterKeytrackOf(int value) {
    // A stored byte above the top step would shift past the word; it plays as the top step.
    value = std::min(value, kKeytrackTop);
    if (value == 4) return 0;
    return value > 4 ? 1 << (value - 4) : -(1 << (4 - value));
}

// offset counts from the group's first parameter; both envelopes' groups have one layout.
void applyEnvelopeParameter(Envelope& envelope, float& keyScale, int offset, int value) {
    using namespace param;
    switch (offset) {
    case kEnvAAttack - kEnvAAttack: envelope.setAttack(value); break;
    case kEnvADecay - kEnvAAttack: envelope.setDecay(value); break;
    case kEnvASustain - kEnvAAttack: envelope.setSustain(value); break;
    case kEnvARelease - kEnvAAttack: envelope.setRelease(value); break;
    default: keyScale = keyTrackFactor(value); break;
    }
}

// offset counts from the group's first parameter; both modulators' groups have one layout.
void applyModulatorParameter(Modulator& modulator, float& keyScale, int offset, int value, const RateTables& tables) {
    using namespace param;
    switch (offset) {
    case kModASpeed - kModASpeed: modulator.setSpeed(modulatorSpeed(value, tables)); break;
    case kModADelay - kModASpeed: modulator.setDelay(static_cast<uint32_t>(4 * value * value + 256)); break;
    case kModAShape - kModASpeed: modulator.shape = static_cast<int8_t>(value); break;
    case kModAWidth - kModASpeed: modulator.setWidth(value); break;
    case kModAMode - kModASpeed: modulator.setPolarity(value - 1); break;
    case kModASync - kModASpeed: modulator.keySync = static_cast<int8_t>(value & 1); break;
    default: keyScale = keyTrackFactor(value); break;
    }
}

}  // namespace

float keyTrackFactor(int value) { return static_cast<float>(filterKeytrackOf(value)) / 16; }

void applyVoiceParameter(Voice& v, const RateTables& tables, int index, int value, bool smooth) {
    using namespace param;
    using routing::kAmplitude, routing::kCutoff, routing::kDetuneB, routing::kPanning, routing::kPitch,
        routing::kWidthA;
    auto smoothed = [&](int32_t& field, int32_t target) { setSmoothed(v, field, target, smooth); };
    if (index >= 0 && index < kVoiceParamCount)
        v.appliedValues[index] = static_cast<int16_t>(value >= 0 && value <= 255 ? value : -1);
    switch (index) {
    case kAmpOutput: smoothed(v.outputLevel, value << 23); break;
    case kAmpEnvelopeSelect: selectEnvelopes(v, kAmplitude, value); break;
    case kAmpModulatorSelect: selectModulators(v, kAmplitude, value); break;
    case kAmpModulatorDepth: smoothed(v.ampModDepth, depthOf(value)); break;
    case kPanOutput: smoothed(v.panPosition, value << 8); break;
    case kPanModulatorSelect: selectModulators(v, kPanning, value); break;
    case kPanModulatorDepth: smoothed(v.panModDepth, depthOf(value)); break;
    case kGlideSwitch: v.glideOn = static_cast<uint8_t>(value & 1); break;
    case kGlideRate: setGlideRate(v, value, tables); break;
    case kRange: v.octaveFactor = 4.0f / power(2, 4 - value); break;
    case kOscSyncMode: setSyncMode(v, value); break;
    case kPitchEnvelopeSelect: selectEnvelopes(v, kPitch, value); break;
    case kPitchEnvelopeDepth: smoothed(v.pitchEnvDepth, depthOf(value)); break;
    case kPitchModulatorSelect: selectModulators(v, kPitch, value); break;
    case kPitchModulatorDepth: smoothed(v.pitchModDepth, pitchModulatorDepth(value)); break;
    case kOscAWaveform: v.oscA.waveform = static_cast<int8_t>(value); break;
    case kOscAPulseWidth: smoothed(v.pulseWidthA, value << 23); break;
    case kWidthEnvelopeSelect: selectEnvelopes(v, kWidthA, value); break;
    case kWidthEnvelopeDepth: smoothed(v.widthEnvDepth, depthOf(value)); break;
    case kWidthModulatorSelect: selectModulators(v, kWidthA, value); break;
    case kWidthModulatorDepth: smoothed(v.widthModDepth, depthOf(value)); break;
    case kOscBWaveform: v.oscB.waveform = static_cast<int8_t>(value); break;
    case kOscBPulseWidth: smoothed(v.pulseWidthB, value << 23); break;
    case kOscBKeytrack: v.oscBKeytrack = static_cast<uint8_t>(value & 1); break;
    case kOscBCoarseTune: v.detuneIndex = ((std::min(value, kCoarseTuneTop) + 1) << 6) | (v.detuneIndex & 63); break;
    case kOscBFineTune: v.detuneIndex = (v.detuneIndex & 0xFC0) | (value & 63); break;
    case kDetuneEnvelopeSelect: selectEnvelopes(v, kDetuneB, value); break;
    case kDetuneEnvelopeDepth: smoothed(v.detuneEnvDepth, depthOf(value)); break;
    case kDetuneModulatorSelect: selectModulators(v, kDetuneB, value); break;
    case kDetuneModulatorDepth: smoothed(v.detuneModDepth, depthOf(value)); break;
    case kMixerOscA: v.levelA = value * 131072.0f; break;
    case kMixerOscB: v.levelB = value * 131072.0f; break;
    case kMixerRingmod: v.ringMod = value != 0; break;
    case kMixerNoise: smoothed(v.noiseLevel, value << 23); break;
    case kFilterMode: v.filterMode = static_cast<uint8_t>(value); break;
    case kFilterTrigger: v.filterTrigger = static_cast<uint8_t>(value & 1); break;
    case kFilterKeytrack: v.filterKeytrack = filterKeytrackOf(value); break;
    case kFilterFrequency: smoothed(v.cutoff, value * 257); break;
    case kFilterResonance: smoothed(v.resonance, resonanceDamping(value)); break;
    case kFilterEnvelopeSelect: selectEnvelopes(v, kCutoff, value); break;
    case kFilterEnvelopeDepth: smoothed(v.cutoffEnvDepth, depthOf(value)); break;
    case kFilterModulatorSelect: selectModulators(v, kCutoff, value); break;
    case kFilterModulatorDepth: smoothed(v.cutoffModDepth, depthOf(value)); break;
    case kShaperMode: v.shaperMode = (v.shaperMode & ~3) | (value & 3); break;
    case kShaperDepth: setShaperDepth(v, value); break;
    case kShaperFilter: v.shaperMode = (v.shaperMode & 3) | ((value & 3) << 2); break;
    case kShaperFrequency: smoothed(v.shaperCoef, tables.cutoffCoefficient[16 * value]); break;
    case kShaperResonance: smoothed(v.shaperResonance, resonanceDamping(value)); break;
    default:
        if (index >= kEnvAAttack && index <= kEnvAKeytrack)
            applyEnvelopeParameter(v.envA, v.envKeyScaleA, index - kEnvAAttack, value);
        else if (index >= kEnvBAttack && index <= kEnvBKeytrack)
            applyEnvelopeParameter(v.envB, v.envKeyScaleB, index - kEnvBAttack, value);
        else if (index >= kModASpeed && index <= kModAKeytrack)
            applyModulatorParameter(v.modA, v.modKeyScaleA, index - kModASpeed, value, tables);
        else if (index >= kModBSpeed && index <= kModBKeytrack)
            applyModulatorParameter(v.modB, v.modKeyScaleB, index - kModBSpeed, value, tables);
        break;
    }
}

void applyProgramToVoice(Voice& v, const RateTables& tables, const uint8_t (&values)[kVoiceParamCount]) {
    // A pending glide takes an unsmoothed write as its new target, and a release setting first catches up on
    // the envelope's silent frames: then the value is applied even when it is the same.
    const bool trusted = v.appliedValuesKnown && v.smoothing.head == nullptr;
    for (int index = kVoiceParamCount - 1; index >= 0; --index) {
        const bool catchesUp = (index == param::kEnvARelease && v.envA.idleCount != 0) ||
                               (index == param::kEnvBRelease && v.envB.idleCount != 0);
        if (trusted && !catchesUp && v.appliedValues[index] == values[index]) continue;
        applyVoiceParameter(v, tables, index, values[index], false);
    }
    v.appliedValuesKnown = true;
}
