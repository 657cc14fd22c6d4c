#include "instance/plugin_instance.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "instance/default_bank.h"
#include "instance/parameter_mapping.h"
#include "instance/timed_render.h"
#include "patch/instrument_file.h"
#include "patch/parameter_table.h"
#include "platform/thread_identity.h"
#include "util/text_format.h"

namespace {

// Room for every name and display text the parameter table makes.
constexpr int kScratchTextSize = 128;

int clampedStep(int index, int step) {
    const int steps = parameterSteps(index);
    return step < 0 ? 0 : step >= steps ? steps - 1 : step;
}

}  // namespace

PluginInstance::PluginInstance(const char* bankFolder, ProgramFollows follows) : follows(follows) {
    loadDefaultBank(bankFolder, engine.programs());
    engine.selectProgram(0);
    mirror.takeAll(engine.programs());
    engine.reset();
    for (int index = kProgramParamCount; index < kParamCount; ++index)
        mirror.setGlobal(index, engine.getParameterValue(index, 0));
}

// Audio side.

void PluginInstance::beginBlock() {
    const uintptr_t self = currentThreadIdentity();
    // Only when the host moves its processing to another thread can the old one still be inside a change
    // of its own; that change is short and engine-only, and the new thread lets it finish.
    if (audioThread.exchange(self, std::memory_order_seq_cst) != self)
        while (audioThreadChanges.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    applyPendingChanges();
}

void PluginInstance::queueMidi(uint32_t message, int32_t frame) {
    if (frame <= 0 || !eventQueue.push(message, frame)) engine.handleMidiMessage(message);
}

void PluginInstance::render(float* left, float* right, int32_t frames) {
    const int32_t before = engine.currentProgram();
    renderBetweenEvents(engine, eventQueue, left, right, frames);
    soundingVoices.store(engine.countSoundingVoices(), std::memory_order_relaxed);
    if (engine.currentProgram() != publishedPlayingProgram) {
        publishedPlayingProgram = engine.currentProgram();
        playedProgram.store(publishedPlayingProgram, std::memory_order_relaxed);
    }
    if (follows == ProgramFollows::kPlayingProgram && engine.currentProgram() != before)
        hostProgram.store(engine.currentProgram(), std::memory_order_relaxed);
}

void PluginInstance::forgetNotes() {
    eventQueue.clear();
    engine.stopAllVoices();
    engine.resetNoteState();
}

bool PluginInstance::tryTakeSession(const SessionState& session) {
    if (!interfaceMutex.try_lock()) return false;
    // The session replaces whatever an interface thread handed over and the engine has not taken yet.
    storeHandover.take();
    mirror.takeAll(session.programs);
    copyPrograms(session.programs, engine.programs());
    // Only the settings that differ, so that an unchanged Notelogic leaves the notes sounding.
    for (int index = kParamCount - 1; index >= kProgramParamCount; --index) {
        const uint8_t step = session.globals[index - kProgramParamCount];
        mirror.setGlobal(index, step);
        if (engine.getParameterValue(index, 0) != step) engine.setParameterValue(index, step, 0);
    }
    hostProgram.store(session.currentProgram, std::memory_order_relaxed);
    engine.selectProgram(session.currentProgram);
    interfaceMutex.unlock();
    return true;
}

void PluginInstance::snapshotOnAudioThread(SessionState& session) {
    copyPrograms(engine.programs(), session.programs);
    std::memcpy(session.globals, engine.globalValues(), kGlobalParamCount);
    session.currentProgram = engine.currentProgram();
}

bool PluginInstance::beginAudioThreadChange() {
    const uintptr_t self = currentThreadIdentity();
    if (audioThread.load(std::memory_order_relaxed) != self) return false;
    // Announced before the second look, so that a new audio thread either sees this change or makes us
    // see it (both sides sequentially consistent).
    audioThreadChanges.fetch_add(1, std::memory_order_seq_cst);
    if (audioThread.load(std::memory_order_seq_cst) == self) {
        applyPendingChanges();
        return true;
    }
    endAudioThreadChange();
    return false;
}

void PluginInstance::endAudioThreadChange() { audioThreadChanges.fetch_sub(1, std::memory_order_release); }

void PluginInstance::applyIfAudioThread() {
    if (beginAudioThreadChange()) endAudioThreadChange();
}

void PluginInstance::applyPendingChanges() {
    if (const ProgramStore* store = storeHandover.take()) {
        takePrograms(*store);
        programsTaken = true;
    }
    uint32_t key;
    while (changes.take(key)) applyChange(key);
}

void PluginInstance::applyChange(uint32_t key) {
    if (key < kFirstGlobalKey) {
        const int32_t program = static_cast<int32_t>(key / kProgramParamCount);
        const int index = static_cast<int>(key % kProgramParamCount);
        engine.setParameterValue(index, mirror.value(program, index), program);
    } else if (key < kProgramKey) {
        const int index = kProgramParamCount + static_cast<int>(key - kFirstGlobalKey);
        engine.setParameterValue(index, mirror.global(index), 0);
    } else if (key == kProgramKey) {
        engine.selectProgram(program());
    } else if (key == kSampleRateKey) {
        engine.setSampleRate(pendingSampleRate.load(std::memory_order_relaxed));
    } else {
        engine.setClipOutput(mirror.clipOutput());
    }
}

void PluginInstance::takePrograms(const ProgramStore& store) {
    // The values come from the mirror, which holds the audio thread's own changes made since the store
    // was filled as well as everything the store holds.
    ProgramStore& programs = engine.programs();
    for (int32_t n = 0; n < kProgramCount; ++n) {
        Program& program = programs.program(n);
        program.setName(store.program(n).name());
        for (int index = 0; index < kProgramParamCount; ++index) program.value(index) = mirror.value(n, index);
    }
}

// Interface side.

void PluginInstance::handOver(uint32_t key) {
    if (handOverProbe) handOverProbe->handingOver();
    changes.mark(key);
}

void PluginInstance::handOverPrograms() {
    if (handOverProbe) handOverProbe->handingOver();
    mirror.copyTo(storeHandover.filling());
    storeHandover.publish();
}

void PluginInstance::handOverGlobalsAndProgram(const uint8_t* globals, int32_t program) {
    for (int index = kProgramParamCount; index < kParamCount; ++index) {
        const uint8_t step = globals[index - kProgramParamCount];
        if (mirror.global(index) == step) continue;
        mirror.setGlobal(index, step);
        handOver(kFirstGlobalKey + static_cast<uint32_t>(index - kProgramParamCount));
    }
    hostProgram.store(program, std::memory_order_relaxed);
    // Selected again even when unchanged, so that the voices take the new values of the program.
    handOver(kProgramKey);
}

void PluginInstance::ProgramSession::lock() {
    instance.interfaceMutex.lock();
    instance.mirror.copyTo(before);
    copyPrograms(before, changed);
}

void PluginInstance::ProgramSession::unlock() {
    if (instance.mirror.takeChanges(before, changed)) instance.handOverPrograms();
    instance.interfaceMutex.unlock();
    instance.applyIfAudioThread();
}

template <class Change>
void PluginInstance::changePrograms(Change change) {
    StoreLockGuard guard(&programSession);
    change(programSession.store());
}

// Parameters.

void PluginInstance::setParameterStep(int index, int step) {
    if (index < 0 || index >= kParamCount) return;
    step = clampedStep(index, step);
    if (beginAudioThreadChange()) {
        const int32_t current = program();
        engine.setParameterValue(index, step, current);
        mirror.setStep(current, index, step);
        endAudioThreadChange();
        return;
    }
    std::lock_guard<std::mutex> lock(interfaceMutex);
    const int32_t current = program();
    mirror.setStep(current, index, step);
    const uint32_t programKey = static_cast<uint32_t>(current & (kProgramCount - 1)) * kProgramParamCount;
    handOver(index < kProgramParamCount ? programKey + static_cast<uint32_t>(index)
                                        : kFirstGlobalKey + static_cast<uint32_t>(index - kProgramParamCount));
}

float PluginInstance::parameterValue(int index) const {
    if (index < 0 || index >= kParamCount) return 0;
    return stepToHostValue(parameterStep(index), parameterSteps(index));
}

void PluginInstance::setParameterValue(int index, float value) {
    if (index < 0 || index >= kParamCount) return;
    setParameterStep(index, hostValueToStep(value, parameterSteps(index)));
}

void PluginInstance::parameterName(int index, char* text) {
    text[0] = 0;
    hostParameterName(text, index);
}

void PluginInstance::parameterDisplay(int index, char* text) const {
    text[0] = 0;
    parameterValueText(text, index, parameterStep(index));
}

bool PluginInstance::parseParameter(int index, const char* text, int& step) {
    if (index < 0 || index >= kParamCount || text == nullptr) return false;
    char display[kScratchTextSize];
    for (int candidate = 0; candidate < parameterSteps(index); ++candidate) {
        display[0] = 0;
        parameterValueText(display, index, candidate);
        if (display[0] != 0 && std::strcmp(display, text) == 0) {
            step = candidate;
            return true;
        }
    }
    return false;
}

// Programs.

void PluginInstance::selectProgram(int32_t selected) {
    playedProgram.store(selected, std::memory_order_relaxed);
    if (beginAudioThreadChange()) {
        hostProgram.store(selected, std::memory_order_relaxed);
        engine.selectProgram(selected);
        endAudioThreadChange();
        return;
    }
    std::lock_guard<std::mutex> lock(interfaceMutex);
    hostProgram.store(selected, std::memory_order_relaxed);
    handOver(kProgramKey);
}

void PluginInstance::programName(int32_t number, char* name) {
    std::lock_guard<std::mutex> lock(interfaceMutex);
    copyText(name, mirror.name(number));
}

void PluginInstance::renameProgram(const char* name) {
    // The store cuts the name to what an instrument chunk can carry.
    changePrograms([&](ProgramStore& store) { store.program(program()).setName(name); });
}

bool PluginInstance::copyProgram(int32_t destination) {
    bool copied = false;
    changePrograms([&](ProgramStore& store) { copied = ::copyProgram(store, program(), destination); });
    return copied;
}

// Settings.

void PluginInstance::setSampleRate(float rate) {
    if (!(rate > 0) || !std::isfinite(rate)) return;
    if (beginAudioThreadChange()) {
        engine.setSampleRate(rate);
        endAudioThreadChange();
        return;
    }
    std::lock_guard<std::mutex> lock(interfaceMutex);
    pendingSampleRate.store(rate, std::memory_order_relaxed);
    handOver(kSampleRateKey);
}

void PluginInstance::setClipOutput(bool on) {
    if (beginAudioThreadChange()) {
        engine.setClipOutput(on);
        mirror.setClipOutput(on);
        endAudioThreadChange();
        return;
    }
    std::lock_guard<std::mutex> lock(interfaceMutex);
    mirror.setClipOutput(on);
    handOver(kClipOutputKey);
}

// State.

std::vector<uint8_t> PluginInstance::saveState() {
    auto session = std::make_unique<SessionState>();
    {
        std::lock_guard<std::mutex> lock(interfaceMutex);
        mirror.copyTo(session->programs);
        for (int index = kProgramParamCount; index < kParamCount; ++index)
            session->globals[index - kProgramParamCount] = mirror.global(index);
        session->currentProgram = program() & (kProgramCount - 1);
    }
    std::vector<uint8_t> bytes(writeSessionState(nullptr, *session));
    writeSessionState(bytes.data(), *session);
    return bytes;
}

void PluginInstance::takeSessionIntoMirror(const SessionState& session) {
    mirror.takeAll(session.programs);
    handOverPrograms();
    handOverGlobalsAndProgram(session.globals, session.currentProgram);
}

bool PluginInstance::restoreState(const uint8_t* data, size_t size) {
    auto session = std::make_unique<SessionState>();
    if (!readSessionState(data, size, *session)) {
        countRefusedState();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(interfaceMutex);
        takeSessionIntoMirror(*session);
    }
    applyIfAudioThread();
    return true;
}

bool PluginInstance::restoreProgram(const uint8_t* data, size_t size) {
    auto read = std::make_unique<ProgramStore>();
    if (data == nullptr || size == 0 || size > UINT32_MAX ||
        readInstrument(data, static_cast<uint32_t>(size), *read, 0, EmptyName::kept) != 0) {
        countRefusedState();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(interfaceMutex);
        const int32_t current = program();
        mirror.setName(current, read->program(0).name());
        for (int index = 0; index < kProgramParamCount; ++index)
            mirror.setValue(current, index, read->program(0).value(static_cast<uint32_t>(index)));
        handOverPrograms();
        handOver(kProgramKey);
    }
    applyIfAudioThread();
    return true;
}
