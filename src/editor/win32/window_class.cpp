#include "editor/win32/window_class.h"

#include <cstdint>
#include <cstdio>

namespace {

// Shared by every editor window of this library in the process.
struct WindowClassState {
    char name[32] = {};
    int32_t useCount = 0;
};

WindowClassState& classState() {
    static WindowClassState state;
    return state;
}

}  // namespace

HINSTANCE moduleInstance() {
    HMODULE module = nullptr;
    // Any address inside this library names the library, not the host program.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&moduleInstance), &module);
    return module;
}

bool registerWindowClass(WNDPROC procedure) {
    WindowClassState& state = classState();
    if (++state.useCount != 1) return true;
    HINSTANCE instance = moduleInstance();
    std::snprintf(state.name, sizeof state.name, "Plugin%08x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(instance)));
    WNDCLASSA windowClass{};
    windowClass.style = CS_GLOBALCLASS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = state.name;
    if (RegisterClassA(&windowClass) != 0) return true;
    // A failed registration holds no use, so that the next window tries again.
    --state.useCount;
    return false;
}

void unregisterWindowClass() {
    WindowClassState& state = classState();
    if (--state.useCount == 0) UnregisterClassA(state.name, moduleInstance());
}

const char* windowClassName() { return classState().name; }
