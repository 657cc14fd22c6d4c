#pragma once

#include <cstdint>
#include <string>

#include "formats/vst2/abi.h"

// The plug-in library, loaded once and kept loaded, reached only through its exported entry point.
class PluginModule {
public:
    // False with error() set when the library or its VSTPluginMain cannot be found.
    bool load(const std::string& path);
    const std::string& error() const { return message; }
    // A new instance, or null when the entry point refuses.
    AEffect* create(audioMasterCallback host) const { return entry(host); }

private:
    using Entry = AEffect* (*)(audioMasterCallback);
    Entry entry = nullptr;
    std::string message;
};

inline intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                         float opt = 0) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// Answers as a host that knows little: version 2400, every other question 0.
intptr_t tortureHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
