#pragma once

#include <string>

#include "formats/vst2/abi.h"

// A plug-in library loaded into the host and its one instance, closed and unloaded on destruction.
class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the library and calls its entry point (entryName, or VSTPluginMain then main when empty).
    // False with error() set when the library or the entry cannot be found; a null record from the
    // entry point is a success with effect() null.
    bool load(const std::string& path, const std::string& entryName);
    AEffect* effect() const { return instance; }
    const std::string& error() const { return message; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0);
    // effClose; the record is gone afterwards.
    void close();

private:
    void* handle = nullptr;
    AEffect* instance = nullptr;
    std::string message;
};
