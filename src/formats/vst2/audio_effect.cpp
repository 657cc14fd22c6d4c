#include "formats/vst2/audio_effect.h"

#include "platform/float_precision.h"
#include "formats/vst2/aeff_editor.h"

#include <cstring>

namespace {

AudioEffect* effectOf(AEffect* effect) { return static_cast<AudioEffect*>(effect->object); }

// Every entry from the host runs at extended precision and hands the host's setting back on return
// (docs/numerics.md).
intptr_t dispatchThunk(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    FloatPrecisionGuard precision;
    return effectOf(effect)->dispatcher(opcode, index, value, ptr, opt);
}

void processThunk(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames) {
    FloatPrecisionGuard precision;
    effectOf(effect)->process(inputs, outputs, sampleFrames);
}

void processReplacingThunk(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames) {
    FloatPrecisionGuard precision;
    effectOf(effect)->processReplacing(inputs, outputs, sampleFrames);
}

void setParameterThunk(AEffect* effect, int32_t index, float value) {
    FloatPrecisionGuard precision;
    effectOf(effect)->setParameter(index, value);
}

float getParameterThunk(AEffect* effect, int32_t index) {
    FloatPrecisionGuard precision;
    return effectOf(effect)->getParameter(index);
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchThunk;
    cEffect.process = processThunk;
    cEffect.setParameter = setParameterThunk;
    cEffect.getParameter = getParameterThunk;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1;
    cEffect.object = this;
    cEffect.uniqueID = fourCharacters('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingThunk;
}

AudioEffect::~AudioEffect() { delete editor; }

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen: open(); return 0;
    case effClose:
        close();
        delete this;
        return 1;
    case effSetProgram:
        if (value >= 0 && value < numPrograms) setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName:
        if (text) setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text) getProgramName(text);
        return 0;
    case effGetParamLabel:
        if (text) getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text) getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text) getParameterName(index, text);
        return 0;
    case effGetVu: return static_cast<intptr_t>(getVu() * 32767.0f);
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(static_cast<int32_t>(value)); return 0;
    case effMainsChanged:
        if (value) resume();
        else suspend();
        return 0;
    case effEditGetRect: return editor && ptr && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen: return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor) editor->close();
        return 0;
    case effEditIdle:
        if (editor) editor->idle();
        return 0;
    case effIdentify: return fourCharacters('N', 'v', 'E', 'f');
    case effGetChunk: return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk: return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    default: return 0;
    }
}

void AudioEffect::setParameterAutomated(int32_t index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::getParameterLabel(int32_t, char* label) { *label = 0; }

void AudioEffect::getParameterDisplay(int32_t, char* text) { *text = 0; }

void AudioEffect::getParameterName(int32_t, char* text) { *text = 0; }

void AudioEffect::getProgramName(char* name) { *name = 0; }

void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

int32_t AudioEffect::getMasterVersion() {
    const intptr_t version = callHost(audioMasterVersion);
    return version ? static_cast<int32_t>(version) : 1;
}

void AudioEffect::masterIdle() { callHost(audioMasterIdle); }

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setFlag(int32_t flag, bool state) {
    if (state) cEffect.flags |= flag;
    else cEffect.flags &= ~flag;
}
