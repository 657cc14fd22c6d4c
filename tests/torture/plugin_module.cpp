#include "plugin_module.h"

#include <dlfcn.h>

bool PluginModule::load(const std::string& path) {
    // Never unloaded, so that sanitizer reports keep the library's symbols.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        message = dlerror();
        return false;
    }
    entry = reinterpret_cast<Entry>(dlsym(handle, "VSTPluginMain"));
    if (entry == nullptr) message = "no VSTPluginMain in " + path;
    return entry != nullptr;
}

intptr_t tortureHostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}
