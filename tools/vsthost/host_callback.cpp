#include "host_callback.h"

#include <cstdio>
#include <cstring>

HostState& hostState() {
    static HostState state;
    return state;
}

namespace {

void report(const char* format, int32_t index, float value) {
    char line[96];
    std::snprintf(line, sizeof line, format, static_cast<int>(index), static_cast<double>(value));
    HostState& state = hostState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.reports.emplace_back(line);
}

}  // namespace

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t, void* ptr, float opt) {
    HostState& state = hostState();
    switch (opcode) {
    case audioMasterVersion: return state.version;
    case audioMasterWantMidi: return 1;
    case audioMasterGetSampleRate: return static_cast<intptr_t>(state.sampleRate);
    case audioMasterGetBlockSize: return state.blockSize;
    case audioMasterIdle: {
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.idleCalls;
        return 0;
    }
    case audioMasterAutomate: report("automate %d %.9g", index, opt); return 0;
    case audioMasterBeginEdit: report("beginEdit %d", index, 0); return 1;
    case audioMasterEndEdit: report("endEdit %d", index, 0); return 1;
    case audioMasterGetVendorString: std::strcpy(static_cast<char*>(ptr), "brelvox"); return 1;
    case audioMasterGetProductString: std::strcpy(static_cast<char*>(ptr), "vsthost"); return 1;
    default: return 0;
    }
}
