// A busy host on one CPU: rtprobe <plug-in library> [--seconds S] [--cpu N].
// An audio thread at SCHED_FIFO 80 renders 64-frame blocks at 48 kHz (1333 us each), another real-time
// job at SCHED_FIFO 50 runs in 20 ms bursts, and, in the second run only, an interface thread at
// SCHED_OTHER calls setParameter, getParameterDisplay and now and then setProgram. Reports the worst
// block time of both runs; if the audio thread ever waits for the starved interface thread, the
// second figure grows by about a burst.
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "formats/vst2/abi.h"

namespace {

constexpr float kSampleRate = 48000;
constexpr int32_t kBlockFrames = 64;
constexpr long kBlockNanoseconds = 1000000000L * kBlockFrames / 48000;
constexpr int kAudioPriority = 80;
constexpr int kBurstPriority = 50;
constexpr long kBurstNanoseconds = 20000000;
constexpr long kBurstPauseNanoseconds = 30000000;
constexpr int kProgramParams = 72;
constexpr uint8_t kChord[] = {48, 55, 60, 64, 67, 72, 76, 79};

long now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return time.tv_sec * 1000000000L + time.tv_nsec;
}

void sleepUntil(long deadline) {
    const timespec time{deadline / 1000000000L, deadline % 1000000000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &time, nullptr) == EINTR) {
    }
}

intptr_t probeHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// Starts a thread on the one CPU with the given policy; false when the policy was refused.
bool startThread(pthread_t& thread, void* (*body)(void*), void* argument, int cpu, int policy, int priority) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(cpu, &cpus);
    pthread_attr_setaffinity_np(&attributes, sizeof cpus, &cpus);
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, policy);
    sched_param parameters{};
    parameters.sched_priority = priority;
    pthread_attr_setschedparam(&attributes, &parameters);
    int result = pthread_create(&thread, &attributes, body, argument);
    if (result == EPERM) {
        // Without the right to real-time priorities the run still happens, but proves nothing.
        pthread_attr_setschedpolicy(&attributes, SCHED_OTHER);
        parameters.sched_priority = 0;
        pthread_attr_setschedparam(&attributes, &parameters);
        result = pthread_create(&thread, &attributes, body, argument);
        if (result == 0) result = EPERM;
    }
    pthread_attr_destroy(&attributes);
    if (result != 0 && result != EPERM) {
        std::fprintf(stderr, "rtprobe: cannot start a thread: %s\n", std::strerror(result));
        std::exit(2);
    }
    return result == 0;
}

struct Run {
    AEffect* effect = nullptr;
    long until = 0;
    std::atomic<bool> stop{false};
    long worstBlock = 0;
    long blocks = 0;
    long interfaceCalls = 0;
};

// Holds a chord and renders one block per period.
void* audioThread(void* argument) {
    auto& run = *static_cast<Run*>(argument);
    VstMidiEvent notes[std::size(kChord)] = {};
    VstEvent* pointers[2 + std::size(kChord)] = {};
    auto* list = reinterpret_cast<VstEvents*>(pointers);
    for (size_t i = 0; i < std::size(kChord); ++i) {
        notes[i].type = kVstMidiType;
        notes[i].byteSize = sizeof notes[i];
        notes[i].midiData[0] = static_cast<char>(0x90);
        notes[i].midiData[1] = static_cast<char>(kChord[i]);
        notes[i].midiData[2] = 100;
        list->events[i] = reinterpret_cast<VstEvent*>(&notes[i]);
    }
    float left[kBlockFrames];
    float right[kBlockFrames];
    float* outputs[2] = {left, right};
    long deadline = now();
    for (long block = 0; now() < run.until; ++block) {
        const long start = now();
        // Strikes the chord again every second so that voices keep sounding.
        list->numEvents = block % 750 == 0 ? static_cast<int32_t>(std::size(kChord)) : 0;
        dispatch(run.effect, effProcessEvents, 0, 0, list);
        run.effect->processReplacing(run.effect, nullptr, outputs, kBlockFrames);
        run.worstBlock = std::max(run.worstBlock, now() - start);
        ++run.blocks;
        deadline += kBlockNanoseconds;
        if (deadline < now()) deadline = now();
        sleepUntil(deadline);
    }
    run.stop = true;
    return nullptr;
}

// Another real-time job that keeps the CPU for 20 ms at a time.
void* burstThread(void* argument) {
    auto& run = *static_cast<Run*>(argument);
    while (!run.stop) {
        sleepUntil(now() + kBurstPauseNanoseconds);
        const long end = now() + kBurstNanoseconds;
        while (now() < end && !run.stop) {
        }
    }
    return nullptr;
}

// A host's user-interface thread moving sliders, reading displays and switching programs.
void* interfaceThread(void* argument) {
    auto& run = *static_cast<Run*>(argument);
    std::mt19937 random(1);
    char text[64];
    for (long call = 0; !run.stop; ++call) {
        const int32_t index = static_cast<int32_t>(random() % kProgramParams);
        run.effect->setParameter(run.effect, index, static_cast<float>(random() % 1000) / 999);
        dispatch(run.effect, effGetParamDisplay, index, 0, text);
        if (call % 64 == 63) dispatch(run.effect, effSetProgram, 0, static_cast<intptr_t>(random() % 4));
        run.interfaceCalls += 2;
    }
    return nullptr;
}

// One run of the audio and burst threads, with or without the interface thread.
bool measure(AEffect* effect, int cpu, double seconds, bool withInterface, Run& run) {
    run.effect = effect;
    run.until = now() + static_cast<long>(seconds * 1e9);
    pthread_t audio, burst, interface;
    bool realTime = startThread(audio, audioThread, &run, cpu, SCHED_FIFO, kAudioPriority);
    realTime = startThread(burst, burstThread, &run, cpu, SCHED_FIFO, kBurstPriority) && realTime;
    if (withInterface) startThread(interface, interfaceThread, &run, cpu, SCHED_OTHER, 0);
    pthread_join(audio, nullptr);
    pthread_join(burst, nullptr);
    if (withInterface) pthread_join(interface, nullptr);
    return realTime;
}

int lastAllowedCpu() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    for (int cpu = CPU_SETSIZE - 1; cpu > 0; --cpu)
        if (CPU_ISSET(cpu, &cpus)) return cpu;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    double seconds = 5;
    int cpu = lastAllowedCpu();
    bool understood = true;
    for (int i = 1; i < argc && understood; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (argument == "--cpu" && i + 1 < argc) cpu = std::atoi(argv[++i]);
        else if (path.empty() && argument[0] != '-') path = argument;
        else understood = false;
    }
    if (!understood || path.empty() || !(seconds > 0)) {
        std::fprintf(stderr, "usage: rtprobe <plug-in library> [--seconds S] [--cpu N]\n");
        return 2;
    }
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto* entry =
        library ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain")) : nullptr;
    AEffect* effect = entry ? entry(probeHost) : nullptr;
    if (effect == nullptr) {
        std::fprintf(stderr, "rtprobe: cannot load %s: %s\n", path.c_str(), library ? "no instance" : dlerror());
        return 2;
    }
    dispatch(effect, effOpen);
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, kSampleRate);
    dispatch(effect, effSetBlockSize, 0, kBlockFrames);
    dispatch(effect, effMainsChanged, 0, 1);

    Run alone;
    Run busy;
    const bool realTime = measure(effect, cpu, seconds, false, alone) && measure(effect, cpu, seconds, true, busy);
    dispatch(effect, effMainsChanged, 0, 0);
    dispatch(effect, effClose);

    const double budget = kBlockNanoseconds / 1000.0;
    const double without = alone.worstBlock / 1000.0;
    const double with = busy.worstBlock / 1000.0;
    std::printf("rtprobe: CPU %d, %d frames at %.0f Hz (budget %.0f us), %.1f s per run\n", cpu, kBlockFrames,
                kSampleRate, budget, seconds);
    if (!realTime)
        std::printf(
            "rtprobe: SCHED_FIFO is not available here; the threads ran without real-time priority, "
            "so these figures say nothing about priority inversion\n");
    std::printf("rtprobe: worst block without the interface thread: %.0f us (%ld blocks)\n", without, alone.blocks);
    std::printf("rtprobe: worst block with the interface thread: %.0f us (%ld blocks, %ld interface calls)\n", with,
                busy.blocks, busy.interfaceCalls);
    // Waiting for the starved interface thread would cost about a burst; applying its changes costs far
    // less, and more than twice a block that renders quickly.
    const double waitLimit = kBurstNanoseconds / 2000.0;
    const bool holds = with < without + waitLimit && with < budget && without < budget;
    std::printf("rtprobe: %s (with less than half a burst, %.0f us, over without; both under the budget)\n",
                holds ? "holds" : "fails", waitLimit);
    return 0;
}
