#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "formats/vst2/abi.h"

// What the host tells a plug-in that asks, and what the plug-in told the host.
struct HostState {
    intptr_t version = 2400;
    float sampleRate = 48000;
    int32_t blockSize = 512;
    // Gestures and automation the plug-in reported, in order, as printable lines.
    std::vector<std::string> reports;
    int idleCalls = 0;
    std::mutex mutex;
};

HostState& hostState();

intptr_t hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
