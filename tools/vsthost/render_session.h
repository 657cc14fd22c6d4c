#pragma once

#include <cstdint>
#include <vector>

#include "plugin_library.h"

// How the host asks for audio: the plug-in's announced way, or one forced from the command line.
enum class ProcessMode { announced, replacing, accumulate };

// Drives one opened plug-in instance block by block, as a host's audio thread does.
class RenderSession {
public:
    static constexpr int kMaxBlockEvents = 4096;

    RenderSession(PluginLibrary& plugin, float sampleRate, int32_t blockSize, ProcessMode mode, float prefill);
    ~RenderSession();
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    bool replacing() const { return useReplacing; }
    // Hands the events (deltaFrames relative to this block) to the plug-in, then renders frames of
    // audio into left and right, which are first filled with the prefill value.
    void processBlock(std::vector<VstMidiEvent>& events, int32_t frames, float* left, float* right);

private:
    PluginLibrary& plugin;
    bool useReplacing;
    float prefill;
    struct EventList {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[kMaxBlockEvents];
    };
    EventList list{};
};

// A MIDI event of the interface from three message bytes.
VstMidiEvent midiEvent(int32_t deltaFrames, const uint8_t bytes[3]);
