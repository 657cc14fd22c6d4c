#pragma once

#include <cstdint>

#include "editor/synth_editor_factory.h"
#include "formats/vst3/vst3_controller.h"
#include "formats/vst3/vst3_processor.h"
#include "vst3host/host_objects.h"

constexpr double kSampleRate = 48000;

// A processor and controller as a host holds them, connected through the host's messages and
// processing stereo 32-bit blocks.
struct TestPlugin {
    explicit TestPlugin(EditorFactory makeEditor = nullptr);
    ~TestPlugin();
    TestPlugin(const TestPlugin&) = delete;
    TestPlugin& operator=(const TestPlugin&) = delete;

    void process(int32_t frames, float* left, float* right, EventList* events, ParameterChanges* changes) {
        silenceFlags = processStereo(*processor, frames, left, right, events, changes);
    }
    // A parameter change as the host sends it, in a block of no frames.
    void setParameter(vst3::ParamID id, double value);

    HostApplication host;
    Vst3Processor* processor;
    Vst3Controller* controller;
    uint64_t silenceFlags = 0;
};
