#pragma once

#include <cstring>
#include <string>

#include "patch/parameter_ids.h"
#include "formats/vst2/abi.h"

// What the host last set: every program's per-program values and name, and the global values, as the
// plug-in answered them right after each change.
struct ProgramModel {
    static constexpr int kPrograms = 128;
    static constexpr int kProgramParams = kProgramParamCount;
    static constexpr int kParams = kParamCount;
    // The host's buffer size for program names cuts what it reads back.
    static constexpr size_t kNameLength = kVstMaxProgNameLen - 1;

    float values[kPrograms][kProgramParams] = {};
    float globals[kParams - kProgramParams] = {};
    std::string names[kPrograms];

    float& value(int program, int index) {
        return index < kProgramParams ? values[program][index] : globals[index - kProgramParams];
    }
    void rename(int program, const std::string& name) { names[program] = name.substr(0, kNameLength); }
    // A copy carries values and name; an empty name arrives as "Unnamed".
    void copy(int source, int destination) {
        std::memcpy(values[destination], values[source], sizeof values[source]);
        names[destination] = names[source].empty() ? std::string("Unnamed") : names[source];
    }
};
