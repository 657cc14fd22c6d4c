#include "formats/vst2/synth_plugin.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "instance/default_bank.h"
#include "platform/module_path.h"
#include "util/product_identity.h"
#include "util/text_format.h"

namespace {

constexpr int kOutputCount = 2;
// Room for every name and display text the parameter table makes.
constexpr int kScratchTextSize = 128;

// The folder of this plug-in's library, where its default bank sits; empty when unknown.
struct ModuleFolder {
    ModuleFolder() {
        char moduleFile[kBankPathCapacity];
        if (!moduleFileName(moduleFile, kBankPathCapacity) || !moduleFolder(path, moduleFile, pathSeparator()))
            path[0] = 0;
    }
    char path[kBankPathCapacity] = {};
};

}  // namespace

SynthPlugin::SynthPlugin(audioMasterCallback audioMaster, Vst2EditorFactory makeEditor)
    : AudioEffectX(audioMaster, kProgramCount, kParamCount), instance(ModuleFolder().path) {
    if (makeEditor) setEditor(makeEditor(this, editorController));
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
    refreshEditor();
    updateSampleRate();
}

// Processing.

int32_t SynthPlugin::processEvents(VstEvents* events) {
    instance.beginBlock();
    if (events == nullptr) return 1;
    // The record declares two slots; hosts append the rest behind them.
    VstEvent* const* list = events->events;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (event == nullptr || event->type != kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const auto* bytes = reinterpret_cast<const uint8_t*>(midi->midiData);
        instance.queueMidi(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24),
                           midi->deltaFrames);
    }
    return 1;
}

void SynthPlugin::process(float**, float** outputs, int32_t sampleFrames) {
    instance.beginBlock();
    instance.render(outputs[0], outputs[1], sampleFrames);
}

void SynthPlugin::processReplacing(float**, float** outputs, int32_t sampleFrames) {
    instance.beginBlock();
    if (sampleFrames > 0) {
        std::memset(outputs[0], 0, sizeof(float) * static_cast<size_t>(sampleFrames));
        std::memset(outputs[1], 0, sizeof(float) * static_cast<size_t>(sampleFrames));
    }
    instance.render(outputs[0], outputs[1], sampleFrames);
}

// Parameters.

void SynthPlugin::setParameter(int32_t index, float value) {
    if (index < 0 || index >= kParamCount) return;
    instance.setParameterValue(index, value);
    if (editor) editor->setParameter(index, value);
}

void SynthPlugin::parameterEdited(int32_t index, float value) {
    if (editor) editor->setParameter(index, value);
}

void SynthPlugin::getParameterName(int32_t index, char* text) {
    text[0] = 0;
    char name[kScratchTextSize] = {};
    PluginInstance::parameterName(index, name);
    copyTextN(text, name, kHostTextLength);
}

void SynthPlugin::getParameterDisplay(int32_t index, char* text) {
    text[0] = 0;
    char display[kScratchTextSize] = {};
    instance.parameterDisplay(index, display);
    copyTextN(text, display, kHostTextLength);
}

void SynthPlugin::getParameterLabel(int32_t, char* label) { label[0] = 0; }

void SynthPlugin::refreshEditor() {
    if (editor == nullptr) return;
    for (int32_t index = kProgramParamCount - 1; index >= 0; --index)
        editor->setParameter(index, instance.parameterValue(index));
}

// Programs.

void SynthPlugin::setProgram(int32_t program) {
    instance.selectProgram(program);
    refreshEditor();
}

void SynthPlugin::getProgramName(char* name) {
    char full[kScratchTextSize];
    instance.programName(getProgram(), full);
    copyTextN(name, full, kProgramNameLength);
}

bool SynthPlugin::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    if (text == nullptr) return true;
    char full[kScratchTextSize];
    instance.programName(index < 0 ? getProgram() : index, full);
    copyTextN(text, full, kProgramNameLength);
    return true;
}

// Host settings.

void SynthPlugin::setSampleRate(float rate) {
    if (!(rate > 0) || !std::isfinite(rate)) return;
    AudioEffectX::setSampleRate(rate);
    instance.setSampleRate(rate);
}

void SynthPlugin::resume() { wantEvents(1); }

// Identity.

bool SynthPlugin::getOutputProperties(int32_t index, VstPinProperties* properties) {
    if (index < 0 || index >= kOutputCount) return false;
    std::snprintf(properties->label, sizeof properties->label, "Brel %1d", static_cast<int>(index + 1));
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool SynthPlugin::getEffectName(char* name) {
    if (name) std::strcpy(name, "brel");
    return true;
}

bool SynthPlugin::getVendorString(char* text) {
    std::strcpy(text, kMakerName);
    return true;
}

bool SynthPlugin::getProductString(char* text) {
    std::snprintf(text, kVstMaxProductStrLen, "%s BETA %d", kProductName, static_cast<int>(kVendorVersion));
    return true;
}

int32_t SynthPlugin::canDo(char* text) {
    if (text == nullptr) return -1;
    return std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : -1;
}
