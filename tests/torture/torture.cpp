// A host-style torture run: brelvox-torture <plug-in library> [--seconds S] [--seed N] [--editor].
// Creates and destroys instances as scanners and hosts do, then renders on one thread with random
// MIDI and block sizes while a second thread automates parameters, switches, copies and renames
// programs, changes the sample rate and (with --editor) opens and closes the editor. Every block must
// be finite and within the limiter's 0.99; at the end the stored programs must hold the last values set.
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor_parent.h"
#include "plugin_module.h"
#include "program_model.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kLimit = 0.99f;
constexpr int kHostTextSize = 64;
constexpr int32_t kEditorWidth = 504;
constexpr int32_t kEditorHeight = 352;
constexpr int32_t kBlockSizes[] = {0, 1, 2, 3, 7, 31, 64, 127, 128, 255, 256, 511, 1000, 1023, 4097, 8192};
constexpr float kSampleRates[] = {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};

std::atomic<int> failures{0};

void fail(const char* what, double detail = 0) {
    if (failures.fetch_add(1) < 20) std::fprintf(stderr, "torture: %s (%g)\n", what, detail);
}

struct Counters {
    std::atomic<long> instances{0}, blocks{0}, frames{0}, events{0}, hostCalls{0}, rateChanges{0}, editorCycles{0};
};

}  // namespace

// A scanner's instance that is never opened nor closed; held here so that the leak check sees it in use.
AEffect* scannedInstance = nullptr;

namespace {

// One block of the audio thread: a random event list, then process or processReplacing.
class AudioSide {
public:
    AudioSide(AEffect* effect, uint32_t seed, Counters& counters) : effect(effect), random(seed), counters(counters) {}

    void renderBlock() {
        const int32_t frames = pick(4) == 0 ? uniform(0, 8192) : kBlockSizes[pick(std::size(kBlockSizes))];
        if (pick(8) == 0) dispatch(effect, effProcessEvents);
        else sendEvents(frames);
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        (pick(2) ? effect->processReplacing : effect->process)(effect, nullptr, outputs, frames);
        for (int32_t i = 0; i < frames; ++i)
            for (const float sample : {left[static_cast<size_t>(i)], right[static_cast<size_t>(i)]})
                if (!std::isfinite(sample) || std::fabs(sample) > kLimit) return fail("output out of range", sample);
        counters.blocks += 1;
        counters.frames += frames;
    }

private:
    int32_t pick(size_t count) { return uniform(0, static_cast<int32_t>(count) - 1); }
    int32_t uniform(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); }
    uint8_t byte() { return static_cast<uint8_t>(uniform(0, 255)); }

    int32_t frameFor(int32_t frames) {
        switch (pick(16)) {
        case 0: return INT_MIN;
        case 1: return INT_MAX;
        case 2: return frames;
        default: return uniform(-2, frames + 2);
        }
    }

    void addMidi(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        event.deltaFrames = frame;
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        event.midiData[3] = static_cast<char>(byte());
        events.push_back(event);
    }

    // What a host sends on transport stop: sustain off, reset and all notes off on every channel.
    void addStopFlood(int32_t frame) {
        for (uint8_t channel = 0; channel < 16; ++channel)
            for (uint8_t controller : {64, 121, 123})
                addMidi(frame, static_cast<uint8_t>(0xB0 | channel), controller, 0);
    }

    void addRandomEvent(int32_t frames) {
        const int32_t frame = frameFor(frames);
        const uint8_t channel = static_cast<uint8_t>(pick(16));
        switch (pick(10)) {
        case 0:
        case 1:
        case 2: addMidi(frame, 0x90 | channel, byte() & 0x7F, byte() & 0x7F); break;
        case 3:
        case 4: addMidi(frame, 0x80 | channel, byte() & 0x7F, byte() & 0x7F); break;
        case 5: addMidi(frame, 0xE0 | channel, byte() & 0x7F, byte() & 0x7F); break;
        case 6: addMidi(frame, 0xC0 | channel, byte() & 0x7F, 0); break;
        case 7: addStopFlood(frame); break;
        case 8: addMidi(frame, byte(), byte(), byte()); break;
        default: {
            addMidi(frame, 0xF0, byte(), byte());
            events.back().type = kVstSysExType;
        }
        }
    }

    void sendEvents(int32_t frames) {
        events.clear();
        const int32_t count = pick(4) == 0 ? 0 : uniform(1, 24);
        for (int32_t i = 0; i < count; ++i) addRandomEvent(frames);
        // The pointer array runs past the record's two declared slots, as hosts allocate it.
        list.assign(sizeof(VstEvents) / sizeof(VstEvent*) + events.size(), nullptr);
        auto* header = reinterpret_cast<VstEvents*>(list.data());
        header->numEvents = static_cast<int32_t>(events.size());
        VstEvent** slots = header->events;
        for (size_t i = 0; i < events.size(); ++i) slots[i] = reinterpret_cast<VstEvent*>(&events[i]);
        dispatch(effect, effProcessEvents, 0, 0, header);
        counters.events += static_cast<long>(events.size());
    }

    AEffect* effect;
    std::mt19937 random;
    Counters& counters;
    std::vector<VstMidiEvent> events;
    std::vector<VstEvent*> list;
};

// The host's user-interface thread: automation, programs, names, copies, rates and the editor.
class ControlSide {
public:
    ControlSide(AEffect* effect, uint32_t seed, Counters& counters, EditorParent* parent)
        : effect(effect), random(seed), counters(counters), parent(parent) {}

    void readInitialState() {
        for (int program = 0; program < ProgramModel::kPrograms; ++program) {
            dispatch(effect, effSetProgram, 0, program);
            for (int index = 0; index < ProgramModel::kProgramParams; ++index)
                model.values[program][index] = effect->getParameter(effect, index);
            model.names[program] = nameOf(program);
        }
        for (int index = ProgramModel::kProgramParams; index < ProgramModel::kParams; ++index)
            model.value(0, index) = effect->getParameter(effect, index);
        dispatch(effect, effSetProgram, 0, 0);
    }

    void step() {
        counters.hostCalls += 1;
        switch (uniform(0, 39)) {
        case 0:
        case 1: return setProgram(uniform(0, 127));
        case 2: return setProgram(pick({-1, 128, 1000, INT_MIN, INT_MAX}));
        case 3: return copyProgram(uniform(-3, 300));
        case 4: return renameProgram();
        case 5: return changeRate();
        case 6: return cycleEditor();
        case 7: return setBadParameter();
        case 8: return readTexts();
        default: return setParameter(uniform(0, ProgramModel::kParams - 1), unit());
        }
    }

    // Every program's values and name, and the globals, as last set.
    void checkFinalState() {
        for (int program = 0; program < ProgramModel::kPrograms; ++program) {
            dispatch(effect, effSetProgram, 0, program);
            for (int index = 0; index < ProgramModel::kProgramParams; ++index)
                if (effect->getParameter(effect, index) != model.values[program][index])
                    fail("stored value differs from the last one set", program * 1000 + index);
            if (nameOf(program) != model.names[program]) fail("program name differs from the last one set", program);
        }
        for (int index = ProgramModel::kProgramParams; index < ProgramModel::kParams; ++index)
            if (effect->getParameter(effect, index) != model.value(0, index))
                fail("global value differs from the last one set", index);
    }

private:
    int32_t uniform(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); }
    float unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); }
    int32_t pick(std::initializer_list<int32_t> choices) {
        return choices.begin()[uniform(0, static_cast<int32_t>(choices.size()) - 1)];
    }
    int current() { return static_cast<int>(dispatch(effect, effGetProgram)); }

    std::string nameOf(int program) {
        char text[kVstMaxProgNameLen] = {};
        dispatch(effect, effGetProgramNameIndexed, program, 0, text);
        return text;
    }

    std::string display(int index) {
        char text[kHostTextSize] = {};
        dispatch(effect, effGetParamDisplay, index, 0, text);
        return text;
    }

    // The value read back at once must be a step that maps to itself and shows the same text.
    void setParameter(int index, float value) {
        effect->setParameter(effect, index, value);
        const float answered = effect->getParameter(effect, index);
        const std::string shown = display(index);
        const bool inRange = value >= 0 && value <= 1;
        if (!(answered >= 0 && answered <= 1) || (inRange && std::fabs(answered - value) > 0.5f))
            fail("parameter read back far from the value set", index);
        effect->setParameter(effect, index, answered);
        if (effect->getParameter(effect, index) != answered || display(index) != shown)
            fail("parameter read back does not map to itself", index);
        model.value(current(), index) = answered;
    }

    // Indices out of range change nothing; values outside 0..1 land on a valid step.
    void setBadParameter() {
        const int32_t index = pick({-1, kParamCount, kParamCount + 1, 1000, INT_MIN, INT_MAX});
        effect->setParameter(effect, index, unit());
        effect->getParameter(effect, index);
        const float value = static_cast<float>(pick({-1, 2, 0})) + (uniform(0, 1) ? NAN : INFINITY);
        setParameter(uniform(0, ProgramModel::kParams - 1), value);
    }

    void setProgram(int32_t program) {
        const int before = current();
        dispatch(effect, effSetProgram, 0, program);
        const int expected = program >= 0 && program < ProgramModel::kPrograms ? program : before;
        if (current() != expected) fail("program after setProgram", program);
    }

    void copyProgram(int32_t destination) {
        const bool copied = dispatch(effect, effCopyProgram, destination) != 0;
        if (copied != (destination >= 0)) fail("copyProgram answer", destination);
        if (copied) model.copy(current(), destination & (ProgramModel::kPrograms - 1));
    }

    void renameProgram() {
        std::string name;
        const int32_t length = uniform(0, 40);
        for (int32_t i = 0; i < length; ++i) name += static_cast<char>(uniform(32, 126));
        std::vector<char> text(name.begin(), name.end());
        text.push_back(0);
        dispatch(effect, effSetProgramName, 0, 0, text.data());
        model.rename(current(), name);
        char readBack[kVstMaxProgNameLen] = {};
        dispatch(effect, effGetProgramName, 0, 0, readBack);
        if (readBack != model.names[current()]) fail("program name read back", length);
    }

    // As hosts do: suspend, new rate (sometimes one that must be ignored) and block size, resume.
    void changeRate() {
        dispatch(effect, effMainsChanged, 0, 0);
        float rate = uniform(0, 1) ? kSampleRates[uniform(0, std::size(kSampleRates) - 1)]
                                   : std::uniform_real_distribution<float>(22050, 192000)(random);
        if (uniform(0, 7) == 0) rate = static_cast<float>(pick({0, -1, -48000})) + (uniform(0, 1) ? 0 : NAN);
        dispatch(effect, effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(effect, effSetBlockSize, 0, pick({0, 1, 64, 512, 8192, -1}));
        dispatch(effect, effMainsChanged, 0, 1);
        counters.rateChanges += 1;
    }

    void readTexts() {
        char text[kHostTextSize] = {};
        const int32_t index = uniform(-2, ProgramModel::kParams + 1);
        dispatch(effect, effGetParamName, index, 0, text);
        dispatch(effect, effGetParamDisplay, index, 0, text);
        dispatch(effect, effGetParamLabel, index, 0, text);
        dispatch(effect, effGetProgramNameIndexed, uniform(-1, 300), 0, text);
    }

    void cycleEditor() {
        if (parent == nullptr) return;
        ERect* rect = nullptr;
        dispatch(effect, effEditGetRect, 0, 0, &rect);
        if (dispatch(effect, effEditOpen, 0, 0, parent->handle()) == 0) return fail("editor did not open");
        for (int i = uniform(1, 8); i > 0; --i) {
            setParameter(uniform(0, ProgramModel::kParams - 1), unit());
            dispatch(effect, effEditIdle);
        }
        dispatch(effect, effEditClose);
        counters.editorCycles += 1;
    }

    AEffect* effect;
    std::mt19937 random;
    Counters& counters;
    EditorParent* parent;
    ProgramModel model;
};

// Instances made and dropped in the ways scanners and hosts make and drop them.
void churnInstances(const PluginModule& module, Clock::time_point until, Counters& counters, uint32_t seed) {
    scannedInstance = module.create(tortureHostCallback);
    if (scannedInstance == nullptr) return fail("entry point refused");
    dispatch(scannedInstance, effGetPlugCategory);
    counters.instances += 1;
    std::mt19937 random(seed);
    for (long round = 0; Clock::now() < until; ++round) {
        AEffect* effect = module.create(tortureHostCallback);
        if (effect == nullptr) return fail("entry point refused");
        counters.instances += 1;
        char text[kHostTextSize] = {};
        dispatch(effect, effGetEffectName, 0, 0, text);
        if (round % 3 != 0) {
            dispatch(effect, effOpen);
            dispatch(effect, effSetSampleRate, 0, 0, nullptr, kSampleRates[round % std::size(kSampleRates)]);
            dispatch(effect, effMainsChanged, 0, 1);
            AudioSide audio(effect, static_cast<uint32_t>(random()), counters);
            for (int block = static_cast<int>(round % 4); block > 0; --block) audio.renderBlock();
            dispatch(effect, effMainsChanged, 0, 0);
        }
        dispatch(effect, effClose);
    }
}

void tortureInstance(const PluginModule& module, Clock::time_point until, Counters& counters, uint32_t seed,
                     EditorParent* parent) {
    AEffect* effect = module.create(tortureHostCallback);
    if (effect == nullptr) return fail("entry point refused");
    counters.instances += 1;
    dispatch(effect, effOpen);
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effect, effMainsChanged, 0, 1);
    ControlSide control(effect, seed + 1, counters, parent);
    control.readInitialState();
    std::atomic<bool> running{true};
    std::thread audioThread([&] {
        AudioSide audio(effect, seed + 2, counters);
        while (running.load(std::memory_order_relaxed)) audio.renderBlock();
    });
    while (Clock::now() < until) control.step();
    running = false;
    audioThread.join();
    control.checkFinalState();
    dispatch(effect, effMainsChanged, 0, 0);
    dispatch(effect, effClose);
}

struct Options {
    std::string plugin;
    double seconds = 60;
    uint32_t seed = static_cast<uint32_t>(std::random_device{}());
    bool editor = false;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seconds" && i + 1 < argc) options.seconds = std::atof(argv[++i]);
        else if (argument == "--seed" && i + 1 < argc)
            options.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (argument == "--editor") options.editor = true;
        else if (options.plugin.empty() && argument[0] != '-') options.plugin = argument;
        else return false;
    }
    return !options.plugin.empty() && options.seconds > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: brelvox-torture <plug-in library> [--seconds S] [--seed N] [--editor]\n");
        return 2;
    }
    PluginModule module;
    if (!module.load(options.plugin)) {
        std::fprintf(stderr, "torture: %s\n", module.error().c_str());
        return 2;
    }
    EditorParent parent;
    if (options.editor && !parent.create(kEditorWidth, kEditorHeight)) {
        std::fprintf(stderr, "torture: no X display for the editor\n");
        return 2;
    }
    const auto start = Clock::now();
    const auto budget = std::chrono::duration<double>(options.seconds);
    Counters counters;
    churnInstances(module, start + std::chrono::duration_cast<Clock::duration>(budget * 0.2), counters, options.seed);
    tortureInstance(module, start + std::chrono::duration_cast<Clock::duration>(budget), counters, options.seed,
                    options.editor ? &parent : nullptr);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "torture: seed %u, %.1f s: %ld instances, %ld blocks (%ld frames), %ld events, %ld host calls, "
        "%ld rate changes, %ld editor open/close cycles, %d failures\n",
        options.seed, elapsed, counters.instances.load(), counters.blocks.load(), counters.frames.load(),
        counters.events.load(), counters.hostCalls.load(), counters.rateChanges.load(), counters.editorCycles.load(),
        failures.load());
    return failures.load() == 0 ? 0 : 1;
}
