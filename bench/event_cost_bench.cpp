// What MIDI note events cost through each plug-in interface, with the plug-ins loaded as a host loads them:
// one note event at a time (mean and worst), and bursts of 1000 note events in one 256-frame block against
// that block's time at 48 kHz. The counters are in CPU time of the calling thread.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/lv2/abi.h"
#include "formats/lv2/uris.h"
#include "formats/lv2/port_layout.h"
#include "formats/vst2/abi.h"

namespace {

constexpr double kSampleRate = 48000;
constexpr int32_t kBlockFrames = 256;
constexpr int kBurstEvents = 1000;
constexpr double kBlockBudgetMicroseconds = kBlockFrames / kSampleRate * 1e6;

// The calling thread's CPU time, so that a busy machine's preemptions stay out of the worst case.
struct Clock {
    using time_point = double;
    static double now() {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) * 1e6 + static_cast<double>(time.tv_nsec) / 1e3;
    }
};

double microsecondsSince(Clock::time_point start) { return Clock::now() - start; }

void* openLibrary(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "event_cost_bench: %s\n", dlerror());
        std::exit(1);
    }
    return library;
}

// The k-th event of a stream that strikes a note and releases it at once, walking over five octaves.
struct NoteEvent {
    uint8_t bytes[3];
};

NoteEvent noteEvent(int k) {
    const auto note = static_cast<uint8_t>(36 + (k / 2 * 7) % 60);
    if (k % 2 == 0) return {{0x90, note, 100}};
    return {{0x80, note, 0}};
}

// Mean and worst of the timed calls, in microseconds.
struct Costs {
    double total = 0;
    double worst = 0;
    int64_t count = 0;
    void add(double microseconds) {
        total += microseconds;
        worst = std::max(worst, microseconds);
        ++count;
    }
    void report(benchmark::State& state, int eventsPerCall) const {
        state.counters["mean_us_per_event"] = total / static_cast<double>(count) / eventsPerCall;
        state.counters["worst_us_per_call"] = worst;
        if (eventsPerCall > 1) {
            state.counters["mean_us_per_block"] = total / static_cast<double>(count);
            state.counters["budget_us"] = kBlockBudgetMicroseconds;
        }
    }
};

// VST 2.

intptr_t vstHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

class Vst2Plugin {
public:
    Vst2Plugin() {
        auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(
            dlsym(openLibrary(BRELVOX_VST2_LIBRARY), "VSTPluginMain"));
        effect = entry(vstHost);
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
        dispatch(effSetBlockSize, 0, kBlockFrames);
        dispatch(effMainsChanged, 0, 1);
        outputs[0] = left.data();
        outputs[1] = right.data();
    }
    ~Vst2Plugin() {
        dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
    }

    // Hands over events, the k-th at frame frameOf(k).
    template <typename FrameOf>
    void send(int first, int count, FrameOf frameOf) {
        events.resize(static_cast<size_t>(count));
        pointers.resize(static_cast<size_t>(count) + 2);
        for (int k = 0; k < count; ++k) {
            VstMidiEvent& event = events[static_cast<size_t>(k)];
            std::memset(&event, 0, sizeof event);
            event.type = kVstMidiType;
            event.byteSize = sizeof event;
            event.deltaFrames = frameOf(k);
            std::memcpy(event.midiData, noteEvent(first + k).bytes, 3);
            pointers[static_cast<size_t>(k)] = reinterpret_cast<VstEvent*>(&event);
        }
        listStorage.assign(sizeof(VstEvents) + sizeof(VstEvent*) * pointers.size(), 0);
        list = reinterpret_cast<VstEvents*>(listStorage.data());
        list->numEvents = count;
        std::memcpy(list->events, pointers.data(), sizeof(VstEvent*) * static_cast<size_t>(count));
        dispatch(effProcessEvents, 0, 0, list);
    }
    void render() { effect->processReplacing(effect, nullptr, outputs, kBlockFrames); }

private:
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    AEffect* effect = nullptr;
    std::vector<VstMidiEvent> events;
    std::vector<VstEvent*> pointers;
    std::vector<uint8_t> listStorage;
    VstEvents* list = nullptr;
    std::vector<float> left = std::vector<float>(kBlockFrames), right = std::vector<float>(kBlockFrames);
    float* outputs[2] = {};
};

void vst2NoteEvent(benchmark::State& state) {
    Vst2Plugin plugin;
    plugin.render();
    Costs costs;
    int k = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        plugin.send(k++, 1, [](int) { return 0; });
        costs.add(microsecondsSince(start));
    }
    costs.report(state, 1);
}

void vst2Burst(benchmark::State& state) {
    Vst2Plugin plugin;
    Costs costs;
    int k = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        plugin.send(k, kBurstEvents, [](int e) { return e * kBlockFrames / kBurstEvents; });
        plugin.render();
        costs.add(microsecondsSince(start));
        k += kBurstEvents;
    }
    costs.report(state, kBurstEvents);
}

// LV2.

LV2_URID mapUri(void* handle, const char* uri) {
    auto& uris = *static_cast<std::vector<std::string>*>(handle);
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

class Lv2Plugin {
public:
    Lv2Plugin() : map{&uris, mapUri} {
        auto entry = reinterpret_cast<LV2_Descriptor_Function>(
            dlsym(openLibrary(BRELVOX_LV2_BUNDLE "/brelvox.so"), "lv2_descriptor"));
        descriptor = entry(0);
        const LV2_Feature mapFeature = {LV2_URID_MAP_URI, &map};
        const LV2_Feature* features[] = {&mapFeature, nullptr};
        instance = descriptor->instantiate(descriptor, kSampleRate, BRELVOX_LV2_BUNDLE "/", features);
        for (uint32_t port = 0; port < kPortCount; ++port) descriptor->connect_port(instance, port, &controls[port]);
        for (int index = 0; index < kParamCount; ++index) controls[index] = static_cast<float>(parameterDefault(index));
        controls[kClipOutputPort] = 1;
        notify.assign(kNotifyCapacity / sizeof(uint64_t), 0);
        descriptor->connect_port(instance, kNotifyPort, notify.data());
        descriptor->connect_port(instance, kMidiInputPort, sequence.data());
        descriptor->connect_port(instance, kLeftOutputPort, left.data());
        descriptor->connect_port(instance, kRightOutputPort, right.data());
        descriptor->activate(instance);
    }
    ~Lv2Plugin() {
        if (descriptor->deactivate != nullptr) descriptor->deactivate(instance);
        descriptor->cleanup(instance);
    }

    // Fills the input sequence with events, the k-th at frame frameOf(k).
    template <typename FrameOf>
    void queue(int first, int count, FrameOf frameOf) {
        auto* header = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
        header->atom = {sizeof(LV2_Atom_Sequence_Body), mapUri(&uris, LV2_ATOM_SEQUENCE_URI)};
        header->body = {0, 0};
        const LV2_URID midiType = mapUri(&uris, LV2_MIDI_EVENT_URI);
        for (int k = 0; k < count; ++k) {
            auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(sequence.data()) +
                                                            sizeof(LV2_Atom) + header->atom.size);
            event->time.frames = frameOf(k);
            event->body = {3, midiType};
            std::memcpy(event + 1, noteEvent(first + k).bytes, 3);
            header->atom.size += atomEventStride(3);
        }
        notify[0] = kNotifyCapacity - sizeof(LV2_Atom);
    }
    void run(uint32_t frames) { descriptor->run(instance, frames); }

private:
    std::vector<std::string> uris;
    LV2_URID_Map map;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    float controls[kPortCount] = {};
    std::vector<uint64_t> sequence = std::vector<uint64_t>(kBurstEvents * 3 + 16);
    std::vector<uint64_t> notify;
    std::vector<float> left = std::vector<float>(kBlockFrames), right = std::vector<float>(kBlockFrames);
};

// A run of no frames hands the event over at once, so the time is the event's and the run's own work.
void lv2NoteEvent(benchmark::State& state) {
    Lv2Plugin plugin;
    plugin.queue(0, 0, [](int) { return 0; });
    plugin.run(kBlockFrames);
    Costs costs;
    int k = 0;
    for (auto _ : state) {
        plugin.queue(k++, 1, [](int) { return 0; });
        const Clock::time_point start = Clock::now();
        plugin.run(0);
        costs.add(microsecondsSince(start));
    }
    costs.report(state, 1);
}

void lv2Burst(benchmark::State& state) {
    Lv2Plugin plugin;
    Costs costs;
    int k = 0;
    for (auto _ : state) {
        plugin.queue(k, kBurstEvents, [](int e) { return e * kBlockFrames / kBurstEvents; });
        const Clock::time_point start = Clock::now();
        plugin.run(kBlockFrames);
        costs.add(microsecondsSince(start));
        k += kBurstEvents;
    }
    costs.report(state, kBurstEvents);
}

}  // namespace

BENCHMARK(vst2NoteEvent)->Unit(benchmark::kMicrosecond);
BENCHMARK(vst2Burst)->Unit(benchmark::kMicrosecond);
BENCHMARK(lv2NoteEvent)->Unit(benchmark::kMicrosecond);
BENCHMARK(lv2Burst)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
