#include "shell/synth_plugin.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "patch/bank_file.h"
#include "patch/instrument_file.h"
#include "patch/parameter_table.h"
#include "patch/program.h"
#include "patch/text_format.h"
#include "platform/module_path.h"
#include "shell/default_bank.h"
#include "shell/parameter_mapping.h"
#include "shell/synth_editor_factory.h"
#include "shell/timed_render.h"
#include "vst/aeff_editor.h"

namespace {

constexpr int kOutputCount = 2;
// Room for every name and display text the parameter table makes.
constexpr int kScratchTextSize = 128;

} // namespace

SynthPlugin::SynthPlugin(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kProgramCount, kParamCount) {
    loadDefaultBank();
    if (AEffEditor* newEditor = createSynthEditor(this, *this))
        setEditor(newEditor);
    if (audioMaster) {
        setNumInputs(0);
        setNumOutputs(kOutputCount);
        isSynth(true);
        // Hosts since VST 2.4 call processReplacing, and some refuse a plug-in that does not announce it.
        canProcessReplacing(true);
        hasClip(false);
        hasVu(false);
        setUniqueID(kUniqueId);
    }
    curProgram = 0;
    synthEngine.selectProgram(0);
    refreshEditor();
    updateSampleRate();
    synthEngine.reset();
}

void SynthPlugin::loadDefaultBank() {
    char moduleFile[kBankPathCapacity];
    char path[kBankPathCapacity];
    if (!moduleFileName(moduleFile, kBankPathCapacity) || !defaultBankPath(path, moduleFile, pathSeparator()))
        return;
    loadBankFile(nullptr, path, synthEngine.programs(), nullptr);
}

// Processing.

int32_t SynthPlugin::processEvents(VstEvents* events) {
    if (events == nullptr)
        return 1;
    // The record declares two slots; hosts append the rest behind them.
    VstEvent* const* list = events->events;
    std::lock_guard<std::mutex> lock(engineMutex);
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const auto* bytes = reinterpret_cast<const uint8_t*>(midi->midiData);
        const uint32_t message = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
        // With the pool exhausted an event is played early rather than lost, so no note is left hanging.
        if (midi->deltaFrames <= 0 || !eventQueue.push(message, midi->deltaFrames))
            synthEngine.handleMidiMessage(message);
    }
    return 1;
}

void SynthPlugin::process(float**, float** outputs, int32_t sampleFrames) {
    std::lock_guard<std::mutex> lock(engineMutex);
    renderBlock(outputs[0], outputs[1], sampleFrames);
}

void SynthPlugin::processReplacing(float**, float** outputs, int32_t sampleFrames) {
    if (sampleFrames > 0) {
        std::memset(outputs[0], 0, sizeof(float) * static_cast<size_t>(sampleFrames));
        std::memset(outputs[1], 0, sizeof(float) * static_cast<size_t>(sampleFrames));
    }
    std::lock_guard<std::mutex> lock(engineMutex);
    renderBlock(outputs[0], outputs[1], sampleFrames);
}

void SynthPlugin::renderBlock(float* left, float* right, int32_t frames) {
    renderBetweenEvents(synthEngine, eventQueue, left, right, frames);
}

// Parameters.

void SynthPlugin::setParameter(int32_t index, float value) {
    if (index < 0 || index >= kParamCount)
        return;
    {
        std::lock_guard<std::mutex> lock(engineMutex);
        synthEngine.setParameterValue(index, hostValueToStep(value, parameterSteps(index)), curProgram);
    }
    if (editor)
        editor->setParameter(index, value);
}

float SynthPlugin::getParameter(int32_t index) {
    if (index < 0 || index >= kParamCount)
        return 0;
    std::lock_guard<std::mutex> lock(engineMutex);
    return hostValue(index);
}

float SynthPlugin::hostValue(int32_t index) {
    return stepToHostValue(synthEngine.getParameterValue(index, curProgram), parameterSteps(index));
}

void SynthPlugin::getParameterName(int32_t index, char* text) {
    text[0] = 0;
    char name[kScratchTextSize] = {};
    hostParameterName(name, index);
    copyTextN(text, name, kHostTextLength);
}

void SynthPlugin::getParameterDisplay(int32_t index, char* text) {
    text[0] = 0;
    char display[kScratchTextSize] = {};
    {
        std::lock_guard<std::mutex> lock(engineMutex);
        parameterText(nullptr, display, index, synthEngine.programs(), curProgram, synthEngine.globalValues());
    }
    copyTextN(text, display, kHostTextLength);
}

void SynthPlugin::getParameterLabel(int32_t, char* label) { label[0] = 0; }

void SynthPlugin::refreshEditor() {
    if (editor == nullptr)
        return;
    float values[kProgramParamCount];
    {
        std::lock_guard<std::mutex> lock(engineMutex);
        for (int32_t index = 0; index < kProgramParamCount; ++index)
            values[index] = hostValue(index);
    }
    for (int32_t index = kProgramParamCount - 1; index >= 0; --index)
        editor->setParameter(index, values[index]);
}

// Programs.

void SynthPlugin::setProgram(int32_t program) {
    {
        std::lock_guard<std::mutex> lock(engineMutex);
        curProgram = program;
        synthEngine.selectProgram(program);
    }
    refreshEditor();
}

void SynthPlugin::setProgramName(char* name) {
    // The store cuts the name to what an instrument chunk can carry.
    std::lock_guard<std::mutex> lock(engineMutex);
    synthEngine.programs().programName(name, 1, curProgram, true);
}

void SynthPlugin::getProgramName(char* name) {
    std::lock_guard<std::mutex> lock(engineMutex);
    copyTextN(name, synthEngine.programs().program(curProgram).name(), kProgramNameLength);
}

bool SynthPlugin::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    if (text == nullptr)
        return true;
    std::lock_guard<std::mutex> lock(engineMutex);
    const int32_t program = index < 0 ? curProgram : index;
    copyTextN(text, synthEngine.programs().program(program).name(), kProgramNameLength);
    return true;
}

bool SynthPlugin::copyProgram(int32_t destination) {
    std::lock_guard<std::mutex> lock(engineMutex);
    return ::copyProgram(synthEngine.programs(), curProgram, destination);
}

// Editor settings and status.

bool SynthPlugin::clipOutput() {
    std::lock_guard<std::mutex> lock(engineMutex);
    return synthEngine.clipOutput();
}

void SynthPlugin::setClipOutput(bool on) {
    std::lock_guard<std::mutex> lock(engineMutex);
    synthEngine.setClipOutput(on);
}

int32_t SynthPlugin::soundingVoiceCount() {
    // Counting retires finished voices, so it must not race the render.
    std::lock_guard<std::mutex> lock(engineMutex);
    return synthEngine.countSoundingVoices();
}

// Host settings.

void SynthPlugin::setSampleRate(float rate) {
    if (!(rate > 0) || !std::isfinite(rate))
        return;
    AudioEffectX::setSampleRate(rate);
    std::lock_guard<std::mutex> lock(engineMutex);
    synthEngine.setSampleRate(rate);
}

void SynthPlugin::resume() { wantEvents(1); }

// Identity.

bool SynthPlugin::getOutputProperties(int32_t index, VstPinProperties* properties) {
    if (index < 0 || index >= kOutputCount)
        return false;
    std::snprintf(properties->label, sizeof properties->label, "Brel %1d", static_cast<int>(index + 1));
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool SynthPlugin::getEffectName(char* name) {
    if (name)
        std::strcpy(name, "brel");
    return true;
}

bool SynthPlugin::getVendorString(char* text) {
    std::strcpy(text, "tolvenar");
    return true;
}

bool SynthPlugin::getProductString(char* text) {
    std::snprintf(text, kVstMaxProductStrLen, "Brel Synth BETA %d", static_cast<int>(kVendorVersion));
    return true;
}

int32_t SynthPlugin::canDo(char* text) {
    if (text == nullptr)
        return -1;
    return std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : -1;
}
