#include "platform/module_path.h"

#include <dlfcn.h>

#include <cstring>

char pathSeparator() { return '/'; }

bool moduleFileName(char* buffer, uint32_t size) {
    buffer[0] = 0;
    Dl_info info;
    // The address of this very function names the shared object that holds it.
    if (dladdr(reinterpret_cast<void*>(&moduleFileName), &info) == 0 || info.dli_fname == nullptr) return false;
    const size_t length = std::strlen(info.dli_fname);
    if (length == 0 || length >= size) return false;
    std::memcpy(buffer, info.dli_fname, length + 1);
    return true;
}
