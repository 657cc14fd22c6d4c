#include "dsp/voice_parameters.h"

#include <algorithm>

#include "dsp/filter.h"
#include "dsp/fixed_point.h"
#include "dsp/power.h"
#include "dsp/smoothing.h"

namespace {

// Top steps of parameters whose larger stored bytes would index past a table or overflow a shift.
constexpr int kCoarseTuneTop = 62;
constexpr int kKeytrackTop = 8;

// Select parameters: bit 0 of the value picks the A source, bit 1 the B source.
void setSelect(Voice& v, int bitA, int value)
{
    const uint32_t a = 1u << bitA, b = 1u << (bitA + 16);
    v.routing = (v.routing & ~(a | b)) | (value & 1 ? a : 0) | (value & 2 ? b : 0);
}

int32_t pitchModulatorDepth(int value)
{
    // A signed square law: fine control near zero; the first product rounds so that 0 gives exactly -1.
    const float magnitude = static_cast<float>(onesAbs(value - 128)) * 0.007874016f;
    const long double d = magnitude * (value * static_cast<long double>(0.0078125f) - 1) * 2147483648.0L;
    return static_cast<int32_t>(d);
}

int32_t modulatorSpeed(int value, const RateTables& tables)
{
    const float x = static_cast<float>((value + 1) * 0.00390625);
    const long double frequency = static_cast<long double>(power(x, 2)) * tables.baseFrequency * 4.0L;
    return static_cast<int32_t>(4294967295.0L / (48000.0L / frequency));
}

void setShaperDepth(Voice& v, int value)
{
    const float x = value * 0.00390625f;
    const float square = power(x, 2);
    v.shaperDepth = static_cast<int32_t>(square * 2147483648.0L);
    v.shaperLimit = value > 32 ? static_cast<int32_t>(33554432.0L / square) : 0;
}

void setGlideRate(Voice& v, int value, const RateTables& tables)
{
    // Below about 16 kHz the fastest rates would step past the target; one step reaches it at once.
    v.glideCoef = std::min(power((value + 1) * 63.0L / tables.sampleRate, 4.0L), 1.0f);
    v.keyGlideCoef = static_cast<int32_t>(std::min(v.glideCoef * 2147483648.0L, 2147483647.0L));
}

void setSyncMode(Voice& v, int value)
{
    v.oscA.syncSource = value == 2 ? &v.oscB.wrapped : nullptr;
    v.oscB.syncSource = value == 1 ? &v.oscA.wrapped : nullptr;
}

int32_t filterKeytrackOf(int value)
{
    // A stored byte above the top step would shift past the word; it plays as the top step.
    value = std::min(value, kKeytrackTop);
    if (value == 4)
        return 0;
    return value > 4 ? 1 << (value - 4) : -(1 << (4 - value));
}

void applyEnvelopeParameter(Envelope& envelope, float& keyScale, int offset, int value)
{
    switch (offset) {
    case 0: envelope.setAttack(value); break;
    case 1: envelope.setDecay(value); break;
    case 2: envelope.setSustain(value); break;
    case 3: envelope.setRelease(value); break;
    default: keyScale = keyTrackFactor(value); break;
    }
}

void applyModulatorParameter(Modulator& modulator, float& keyScale, int offset, int value, const RateTables& tables)
{
    switch (offset) {
    case 0: modulator.setSpeed(modulatorSpeed(value, tables)); break;
    case 1: modulator.setDelay(static_cast<uint32_t>(4 * value * value + 256)); break;
    case 2: modulator.shape = static_cast<int8_t>(value); break;
    case 3: modulator.setWidth(value); break;
    case 4: modulator.setPolarity(value - 1); break;
    case 5: modulator.keySync = static_cast<int8_t>(value & 1); break;
    default: keyScale = keyTrackFactor(value); break;
    }
}

} // namespace

float keyTrackFactor(int value) { return static_cast<float>(filterKeytrackOf(value)) / 16; }

void applyVoiceParameter(Voice& v, const RateTables& tables, int index, int value, bool smooth)
{
    auto smoothed = [&](int32_t& field, int32_t target) { setSmoothed(v, field, target, smooth); };
    switch (index) {
    case 0: smoothed(v.outputLevel, value << 23); break;
    case 1: setSelect(v, 8, value); break;
    case 2: setSelect(v, 9, value); break;
    case 3: smoothed(v.ampModDepth, depthOf(value)); break;
    case 4: smoothed(v.panPosition, value << 8); break;
    case 5: setSelect(v, 11, value); break;
    case 6: smoothed(v.panModDepth, depthOf(value)); break;
    case 7: v.glideOn = static_cast<uint8_t>(value & 1); break;
    case 8: setGlideRate(v, value, tables); break;
    case 9: v.octaveFactor = 4.0f / power(2, 4 - value); break;
    case 10: setSyncMode(v, value); break;
    case 11: setSelect(v, 0, value); break;
    case 12: smoothed(v.pitchEnvDepth, depthOf(value)); break;
    case 13: setSelect(v, 1, value); break;
    case 14: smoothed(v.pitchModDepth, pitchModulatorDepth(value)); break;
    case 15: v.oscA.waveform = static_cast<int8_t>(value); break;
    case 16: smoothed(v.pulseWidthA, value << 23); break;
    case 17: setSelect(v, 2, value); break;
    case 18: smoothed(v.widthEnvDepth, depthOf(value)); break;
    case 19: setSelect(v, 3, value); break;
    case 20: smoothed(v.widthModDepth, depthOf(value)); break;
    case 21: v.oscB.waveform = static_cast<int8_t>(value); break;
    case 22: smoothed(v.pulseWidthB, value << 23); break;
    case 23: v.oscBKeytrack = static_cast<uint8_t>(value & 1); break;
    case 24: v.detuneIndex = ((std::min(value, kCoarseTuneTop) + 1) << 6) | (v.detuneIndex & 63); break;
    case 25: v.detuneIndex = (v.detuneIndex & 0xFC0) | (value & 63); break;
    case 26: setSelect(v, 4, value); break;
    case 27: smoothed(v.detuneEnvDepth, depthOf(value)); break;
    case 28: setSelect(v, 5, value); break;
    case 29: smoothed(v.detuneModDepth, depthOf(value)); break;
    case 30: v.levelA = value * 131072.0f; break;
    case 31: v.levelB = value * 131072.0f; break;
    case 32: v.ringMod = value != 0; break;
    case 33: smoothed(v.noiseLevel, value << 23); break;
    case 34: v.filterMode = static_cast<uint8_t>(value); break;
    case 35: v.filterTrigger = static_cast<uint8_t>(value & 1); break;
    case 36: v.filterKeytrack = filterKeytrackOf(value); break;
    case 37: smoothed(v.cutoff, value * 257); break;
    case 38: smoothed(v.resonance, resonanceDamping(value)); break;
    case 39: setSelect(v, 6, value); break;
    case 40: smoothed(v.cutoffEnvDepth, depthOf(value)); break;
    case 41: setSelect(v, 7, value); break;
    case 42: smoothed(v.cutoffModDepth, depthOf(value)); break;
    case 43: v.shaperMode = (v.shaperMode & ~3) | (value & 3); break;
    case 44: setShaperDepth(v, value); break;
    case 45: v.shaperMode = (v.shaperMode & 3) | ((value & 3) << 2); break;
    case 46: smoothed(v.shaperCoef, tables.cutoffCoefficient[16 * value]); break;
    case 47: smoothed(v.shaperResonance, resonanceDamping(value)); break;
    default:
        if (index >= 48 && index <= 52)
            applyEnvelopeParameter(v.envA, v.envKeyScaleA, index - 48, value);
        else if (index >= 53 && index <= 57)
            applyEnvelopeParameter(v.envB, v.envKeyScaleB, index - 53, value);
        else if (index >= 58 && index <= 64)
            applyModulatorParameter(v.modA, v.modKeyScaleA, index - 58, value, tables);
        else if (index >= 65 && index <= 71)
            applyModulatorParameter(v.modB, v.modKeyScaleB, index - 65, value, tables);
        break;
    }
}
