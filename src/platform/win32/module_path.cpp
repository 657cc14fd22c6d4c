#include "platform/module_path.h"

#include <windows.h>

namespace {

// The library's module handle, known between process attach and detach.
HMODULE moduleHandle = nullptr;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH: moduleHandle = instance; return TRUE;
    case DLL_PROCESS_DETACH: moduleHandle = nullptr; return TRUE;
    default: return FALSE;
    }
}

char pathSeparator() { return '\\'; }

bool moduleFileName(char* buffer, uint32_t size) {
    buffer[0] = 0;
    if (moduleHandle == nullptr) return false;
    const DWORD length = GetModuleFileNameA(moduleHandle, buffer, size);
    // A name that filled the whole buffer was cut short.
    if (length == 0 || length >= size) {
        buffer[0] = 0;
        return false;
    }
    return true;
}
