#include "plugin_library.h"

#include "host_callback.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

void* openLibrary(const std::string& path) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
#else
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

EntryPoint findEntry(void* library, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)));
#else
    return reinterpret_cast<EntryPoint>(dlsym(library, name));
#endif
}

void closeLibrary(void* library) {
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(library));
#else
    dlclose(library);
#endif
}

std::string loadError() {
#if defined(_WIN32)
    return "error " + std::to_string(GetLastError());
#else
    const char* text = dlerror();
    return text ? text : "unknown error";
#endif
}

}  // namespace

PluginLibrary::~PluginLibrary() {
    close();
    if (handle) closeLibrary(handle);
}

bool PluginLibrary::load(const std::string& path, const std::string& entryName) {
    handle = openLibrary(path);
    if (handle == nullptr) {
        message = "cannot load " + path + ": " + loadError();
        return false;
    }
    EntryPoint entry = nullptr;
    if (entryName.empty()) {
        entry = findEntry(handle, "VSTPluginMain");
        if (entry == nullptr) entry = findEntry(handle, "main");
    } else {
        entry = findEntry(handle, entryName.c_str());
    }
    if (entry == nullptr) {
        message = "no entry point in " + path;
        return false;
    }
    instance = entry(hostCallback);
    return true;
}

intptr_t PluginLibrary::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return instance ? instance->dispatcher(instance, opcode, index, value, ptr, opt) : 0;
}

void PluginLibrary::close() {
    if (instance) instance->dispatcher(instance, effClose, 0, 0, nullptr, 0);
    instance = nullptr;
}
