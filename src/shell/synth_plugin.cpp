#include "shell/synth_plugin.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "patch/bank_file.h"
#include "patch/instrument_file.h"
#include "patch/parameter_table.h"
#include "patch/program.h"
#include "platform/module_path.h"
#include "platform/thread_identity.h"
#include "shell/default_bank.h"
#include "shell/parameter_mapping.h"
#include "shell/timed_render.h"
#include "util/text_format.h"
#include "vst/aeff_editor.h"

namespace {

constexpr int kOutputCount = 2;
// Room for every name and display text the parameter table makes.
constexpr int kScratchTextSize = 128;

void copyPrograms(const ProgramStore& from, ProgramStore& to) {
    for (int32_t n = 0; n < kProgramCount; ++n) {
        to.program(n).setName(from.program(n).name());
        for (int index = 0; index < kProgramParamCount; ++index)
            to.program(n).value(index) = from.program(n).value(index);
    }
}

}  // namespace

SynthPlugin::SynthPlugin(audioMasterCallback audioMaster, EditorFactory makeEditor)
    : AudioEffectX(audioMaster, kProgramCount, kParamCount) {
    loadDefaultBank();
    if (AEffEditor* newEditor = makeEditor ? makeEditor(this, *this) : nullptr) setEditor(newEditor);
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
    mirror.takeAll(synthEngine.programs());
    refreshEditor();
    updateSampleRate();
    synthEngine.reset();
    for (int index = kProgramParamCount; index < kParamCount; ++index)
        mirror.setGlobal(index, synthEngine.getParameterValue(index, 0));
}

void SynthPlugin::loadDefaultBank() {
    char moduleFile[kBankPathCapacity];
    char path[kBankPathCapacity];
    if (!moduleFileName(moduleFile, kBankPathCapacity) || !defaultBankPath(path, moduleFile, pathSeparator())) return;
    loadBankFile(nullptr, path, synthEngine.programs(), nullptr);
}

// Processing.

int32_t SynthPlugin::processEvents(VstEvents* events) {
    enterAudioThread();
    if (events == nullptr) return 1;
    // The record declares two slots; hosts append the rest behind them.
    VstEvent* const* list = events->events;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (event == nullptr || event->type != kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const auto* bytes = reinterpret_cast<const uint8_t*>(midi->midiData);
        const uint32_t message =
            bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
        // With the pool exhausted an event is played early rather than lost, so no note is left hanging.
        if (midi->deltaFrames <= 0 || !eventQueue.push(message, midi->deltaFrames))
            synthEngine.handleMidiMessage(message);
    }
    return 1;
}

void SynthPlugin::process(float**, float** outputs, int32_t sampleFrames) {
    enterAudioThread();
    renderBlock(outputs[0], outputs[1], sampleFrames);
    publishVoiceCount();
}

void SynthPlugin::processReplacing(float**, float** outputs, int32_t sampleFrames) {
    enterAudioThread();
    if (sampleFrames > 0) {
        std::memset(outputs[0], 0, sizeof(float) * static_cast<size_t>(sampleFrames));
        std::memset(outputs[1], 0, sizeof(float) * static_cast<size_t>(sampleFrames));
    }
    renderBlock(outputs[0], outputs[1], sampleFrames);
    publishVoiceCount();
}

void SynthPlugin::renderBlock(float* left, float* right, int32_t frames) {
    renderBetweenEvents(synthEngine, eventQueue, left, right, frames);
}

void SynthPlugin::publishVoiceCount() {
    soundingVoices.store(synthEngine.countSoundingVoices(), std::memory_order_relaxed);
}

// Audio side.

bool SynthPlugin::beginAudioThreadChange() {
    const uintptr_t self = currentThreadIdentity();
    if (audioThread.load(std::memory_order_relaxed) != self) return false;
    // Announced before the second look, so that a new audio thread either sees this change or makes us
    // see it (both sides sequentially consistent).
    audioThreadChanges.fetch_add(1, std::memory_order_seq_cst);
    if (audioThread.load(std::memory_order_seq_cst) == self) return true;
    endAudioThreadChange();
    return false;
}

void SynthPlugin::endAudioThreadChange() { audioThreadChanges.fetch_sub(1, std::memory_order_release); }

void SynthPlugin::enterAudioThread() {
    const uintptr_t self = currentThreadIdentity();
    // Only when the host moves its processing to another thread can the old one still be inside a change
    // of its own; that change is short and engine-only, and the new thread lets it finish.
    if (audioThread.exchange(self, std::memory_order_seq_cst) != self)
        while (audioThreadChanges.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    applyPendingChanges();
}

void SynthPlugin::applyPendingChanges() {
    if (const ProgramStore* store = storeHandover.take()) takePrograms(*store);
    uint32_t key;
    while (changes.take(key)) applyChange(key);
}

void SynthPlugin::applyChange(uint32_t key) {
    if (key < kFirstGlobalKey) {
        const int32_t program = static_cast<int32_t>(key / kProgramParamCount);
        const int index = static_cast<int>(key % kProgramParamCount);
        synthEngine.setParameterValue(index, mirror.value(program, index), program);
    } else if (key < kProgramKey) {
        const int index = kProgramParamCount + static_cast<int>(key - kFirstGlobalKey);
        synthEngine.setParameterValue(index, mirror.global(index), 0);
    } else if (key == kProgramKey) {
        synthEngine.selectProgram(hostProgram.load(std::memory_order_relaxed));
    } else if (key == kSampleRateKey) {
        synthEngine.setSampleRate(pendingSampleRate.load(std::memory_order_relaxed));
    } else {
        synthEngine.setClipOutput(mirror.clipOutput());
    }
}

void SynthPlugin::takePrograms(const ProgramStore& store) {
    // The values come from the mirror, which holds the audio thread's own changes made since the store
    // was filled as well as everything the store holds.
    ProgramStore& programs = synthEngine.programs();
    for (int32_t n = 0; n < kProgramCount; ++n) {
        Program& program = programs.program(n);
        program.setName(store.program(n).name());
        for (int index = 0; index < kProgramParamCount; ++index) program.value(index) = mirror.value(n, index);
    }
}

// Interface side.

void SynthPlugin::handOver(uint32_t key) {
    handingOver();
    changes.mark(key);
}

void SynthPlugin::handOverPrograms() {
    handingOver();
    mirror.copyTo(storeHandover.filling());
    storeHandover.publish();
}

void SynthPlugin::ProgramSession::lock() {
    plugin.interfaceMutex.lock();
    plugin.mirror.copyTo(before);
    copyPrograms(before, changed);
}

void SynthPlugin::ProgramSession::unlock() {
    if (plugin.mirror.takeChanges(before, changed)) plugin.handOverPrograms();
    plugin.interfaceMutex.unlock();
    if (plugin.beginAudioThreadChange()) {
        plugin.applyPendingChanges();
        plugin.endAudioThreadChange();
    }
}

template <class Change>
void SynthPlugin::changePrograms(Change change) {
    StoreLockGuard guard(&programSession);
    change(programSession.store());
}

// Parameters.

void SynthPlugin::setParameter(int32_t index, float value) {
    if (index < 0 || index >= kParamCount) return;
    const int step = hostValueToStep(value, parameterSteps(index));
    if (beginAudioThreadChange()) {
        applyPendingChanges();
        const int32_t program = getProgram();
        synthEngine.setParameterValue(index, step, program);
        mirror.setStep(program, index, step);
        endAudioThreadChange();
    } else {
        std::lock_guard<std::mutex> lock(interfaceMutex);
        const int32_t program = getProgram();
        mirror.setStep(program, index, step);
        const uint32_t programKey = static_cast<uint32_t>(program & (kProgramCount - 1)) * kProgramParamCount;
        handOver(index < kProgramParamCount ? programKey + static_cast<uint32_t>(index)
                                            : kFirstGlobalKey + static_cast<uint32_t>(index - kProgramParamCount));
    }
    if (editor) editor->setParameter(index, value);
}

float SynthPlugin::getParameter(int32_t index) {
    if (index < 0 || index >= kParamCount) return 0;
    return hostValue(index);
}

float SynthPlugin::hostValue(int32_t index) {
    return stepToHostValue(mirror.step(getProgram(), index), parameterSteps(index));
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
    parameterValueText(display, index, mirror.step(getProgram(), index));
    copyTextN(text, display, kHostTextLength);
}

void SynthPlugin::getParameterLabel(int32_t, char* label) { label[0] = 0; }

void SynthPlugin::refreshEditor() {
    if (editor == nullptr) return;
    for (int32_t index = kProgramParamCount - 1; index >= 0; --index) editor->setParameter(index, hostValue(index));
}

// Programs.

void SynthPlugin::setProgram(int32_t program) {
    if (beginAudioThreadChange()) {
        applyPendingChanges();
        hostProgram.store(program, std::memory_order_relaxed);
        synthEngine.selectProgram(program);
        endAudioThreadChange();
    } else {
        std::lock_guard<std::mutex> lock(interfaceMutex);
        hostProgram.store(program, std::memory_order_relaxed);
        handOver(kProgramKey);
    }
    refreshEditor();
}

void SynthPlugin::setProgramName(char* name) {
    // The store cuts the name to what an instrument chunk can carry.
    changePrograms([&](ProgramStore& store) { store.program(getProgram()).setName(name); });
}

void SynthPlugin::getProgramName(char* name) {
    std::lock_guard<std::mutex> lock(interfaceMutex);
    copyTextN(name, mirror.name(getProgram()), kProgramNameLength);
}

bool SynthPlugin::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    if (text == nullptr) return true;
    std::lock_guard<std::mutex> lock(interfaceMutex);
    const int32_t program = index < 0 ? getProgram() : index;
    copyTextN(text, mirror.name(program), kProgramNameLength);
    return true;
}

bool SynthPlugin::copyProgram(int32_t destination) {
    bool copied = false;
    changePrograms([&](ProgramStore& store) { copied = ::copyProgram(store, getProgram(), destination); });
    return copied;
}

// Editor settings.

void SynthPlugin::setClipOutput(bool on) {
    if (beginAudioThreadChange()) {
        applyPendingChanges();
        synthEngine.setClipOutput(on);
        mirror.setClipOutput(on);
        endAudioThreadChange();
    } else {
        std::lock_guard<std::mutex> lock(interfaceMutex);
        mirror.setClipOutput(on);
        handOver(kClipOutputKey);
    }
}

// Host settings.

void SynthPlugin::setSampleRate(float rate) {
    if (!(rate > 0) || !std::isfinite(rate)) return;
    if (beginAudioThreadChange()) {
        applyPendingChanges();
        AudioEffectX::setSampleRate(rate);
        synthEngine.setSampleRate(rate);
        endAudioThreadChange();
    } else {
        std::lock_guard<std::mutex> lock(interfaceMutex);
        AudioEffectX::setSampleRate(rate);
        pendingSampleRate.store(rate, std::memory_order_relaxed);
        handOver(kSampleRateKey);
    }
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
    std::strcpy(text, "tolvenar");
    return true;
}

bool SynthPlugin::getProductString(char* text) {
    std::snprintf(text, kVstMaxProductStrLen, "Brel Synth BETA %d", static_cast<int>(kVendorVersion));
    return true;
}

int32_t SynthPlugin::canDo(char* text) {
    if (text == nullptr) return -1;
    return std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : -1;
}
