/*
 * Routes parameter changes and manages the voice pool. Indices below kProgramParamCount go to the
 * program store and the voices playing that program; the rest are global settings. Changing the
 * sample rate or voice count rebuilds voices in place, after which gain and program have to be put
 * back.
 */
#include "engine/synth_engine.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "dsp/voice_parameters.h"
#include "patch/parameter_table.h"
#include "util/power.h"

namespace {
constexpr float kInitialSampleRate = 48000;
constexpr int32_t kUnityGain = 2147483647;
}  // namespace

// The rate tables come first because preparing voices reads them.
SynthEngine::SynthEngine() {
    buildRateTables(rateTables, kInitialSampleRate);
    setVoiceCount(1);
    reset();
}

void SynthEngine::setParameterValue(int index, int step, int32_t program) {
    if (index < 0 || index >= kParamCount) return;
    if (index < kProgramParamCount) {
        applyParameterToVoices(index, step, program);
        return;
    }
    applyGlobalSetting(index, step);
    // Stored even where applyGlobalSetting does nothing, since the velocity settings are read from
    // here at note-on.
    globalSteps[index - kFirstGlobal] = static_cast<uint8_t>(step);
}

int SynthEngine::getParameterValue(int index, int32_t program) {
    if (index < 0 || index >= kParamCount) return 0;
    if (index < kProgramParamCount) return programStore.program(program).value(index);
    return globalSteps[index - kFirstGlobal];
}

void SynthEngine::applyParameterToVoices(int index, int value, int32_t program) {
    uint8_t& stored = programStore.program(program).value(index);
    stored = static_cast<uint8_t>(value);
    for (int v = voicesInUse - 1; v >= 0; --v)
        if (voicePool[v].program == program) applyVoiceParameter(voicePool[v], rateTables, index, stored, true);
}

void SynthEngine::selectProgram(int32_t program) {
    // A negative number keeps the selection and just reloads it.
    if (program >= 0) selectedProgram = program;
    loadCurrentProgramIntoVoices();
}

void SynthEngine::loadCurrentProgramIntoVoices() {
    for (int v = voicesInUse - 1; v >= 0; --v) loadProgramIntoVoice(v, selectedProgram);
}

void SynthEngine::setSampleRate(float rate) {
    // The negated comparison also rejects NaN, and an unchanged rate leaves sounding voices alone.
    if (!(rate > 0) || !std::isfinite(rate) || rate == rateTables.sampleRate) return;
    buildRateTables(rateTables, rate);
    setVoiceCount(voicesInUse);
    // The rebuilt voices have lost their notes, so the key maps must not point at them.
    resetNoteState();
    loadCurrentProgramIntoVoices();
}

void SynthEngine::setVoiceCount(int count) {
    if (count <= 0) return;
    count = std::min(count, kMaxVoices);
    // Rebuilding in place gives fresh voices without touching the allocator.
    for (int v = 0; v < count; ++v) {
        std::destroy_at(&voicePool[v]);
        std::construct_at(&voicePool[v]);
        prepareVoice(voicePool[v], rateTables, &voicePool[v].frameNoise);
    }
    voicesInUse = count;
    // Fresh voices need the master gain again.
    setVolume(volumeStep);
}

void SynthEngine::setVolume(int32_t step) {
    volumeStep = step;
    int32_t gain = 0;
    if (step != 0) {
        const long double attenuation = (1 - power(step / 255.0L, 0.5L)) * -48;
        const long double scaled = dbToAmp(attenuation) * 2147483648.0L;
        // Full amplitude scales to 2147483648, one more than int32_t holds, hence the cap before
        // the conversion.
        gain = scaled >= kUnityGain ? kUnityGain : static_cast<int32_t>(scaled);
    }
    for (int v = 0; v < voicesInUse; ++v) voicePool[v].masterGain = gain;
}

void SynthEngine::reset() {
    stopAllVoices();
    resetNoteState();
    bendSemitones = 0;
    for (int i = 0; i < kGlobalParamCount; ++i)
        globalSteps[i] = static_cast<uint8_t>(parameterDefault(kFirstGlobal + i));
    // Counting down applies kNotelogic last; it rebuilds the voices, and setVoiceCount then reuses
    // the volume already set.
    for (int index = kParamCount - 1; index >= kFirstGlobal; --index)
        setParameterValue(index, globalSteps[index - kFirstGlobal], selectedProgram);
}
