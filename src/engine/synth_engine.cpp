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
} // namespace

SynthEngine::SynthEngine()
{
    buildRateTables(tables_, kInitialSampleRate);
    setVoiceCount(1);
    reset();
}

void SynthEngine::setParameterValue(int index, int step, int32_t program)
{
    if (index < 0 || index >= kParamCount)
        return;
    if (index < kProgramParamCount) {
        applyParameterToVoices(index, step, program);
        return;
    }
    applyGlobalSetting(index, step);
    globalValues_[index - kFirstGlobal] = static_cast<uint8_t>(step);
}

int SynthEngine::getParameterValue(int index, int32_t program)
{
    if (index < 0 || index >= kParamCount)
        return 0;
    if (index < kProgramParamCount)
        return programs_.program(program).value(index);
    return globalValues_[index - kFirstGlobal];
}

void SynthEngine::applyParameterToVoices(int index, int value, int32_t program)
{
    uint8_t& stored = programs_.program(program).value(index);
    stored = static_cast<uint8_t>(value);
    for (int v = voiceCount_ - 1; v >= 0; --v)
        if (voices_[v].program == program)
            applyVoiceParameter(voices_[v], tables_, index, stored, true);
}

void SynthEngine::selectProgram(int32_t program)
{
    if (program >= 0)
        currentProgram_ = program;
    loadCurrentProgramIntoVoices();
}

void SynthEngine::loadCurrentProgramIntoVoices()
{
    for (int v = voiceCount_ - 1; v >= 0; --v)
        loadProgramIntoVoice(v, currentProgram_);
}

void SynthEngine::setSampleRate(float rate)
{
    if (!(rate > 0) || !std::isfinite(rate) || rate == tables_.sampleRate)
        return;
    buildRateTables(tables_, rate);
    setVoiceCount(voiceCount_);
    resetNoteState();
    loadCurrentProgramIntoVoices();
}

void SynthEngine::setVoiceCount(int count)
{
    if (count <= 0)
        return;
    count = std::min(count, kMaxVoices);
    // Rebuilding in place gives fresh voices without touching the allocator.
    for (int v = 0; v < count; ++v) {
        std::destroy_at(&voices_[v]);
        std::construct_at(&voices_[v]);
        prepareVoice(voices_[v], tables_, &voices_[v].frameNoise);
    }
    voiceCount_ = count;
    setVolume(volumeStep_);
}

void SynthEngine::setVolume(int32_t step)
{
    volumeStep_ = step;
    int32_t gain = 0;
    if (step != 0) {
        const long double attenuation = (1 - power(step / 255.0L, 0.5L)) * -48;
        const long double scaled = dbToAmp(attenuation) * 2147483648.0L;
        gain = scaled >= kUnityGain ? kUnityGain : static_cast<int32_t>(scaled);
    }
    for (int v = 0; v < voiceCount_; ++v)
        voices_[v].masterGain = gain;
}

void SynthEngine::reset()
{
    stopAllVoices();
    resetNoteState();
    bend_ = 0;
    for (int i = 0; i < kGlobalParamCount; ++i)
        globalValues_[i] = static_cast<uint8_t>(parameterDefault(kFirstGlobal + i));
    for (int index = kParamCount - 1; index >= kFirstGlobal; --index)
        setParameterValue(index, globalValues_[index - kFirstGlobal], currentProgram_);
}
