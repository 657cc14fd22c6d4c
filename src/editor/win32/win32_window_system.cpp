#include <windows.h>

#include "editor/control.h"
#include "editor/win32/ddraw_canvas.h"
#include "editor/win32/window_class.h"
#include "editor/window_scale.h"
#include "editor/window_system.h"

namespace {

Control* rootOf(HWND window) { return reinterpret_cast<Control*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

HWND handleOf(WindowHandle window) { return static_cast<HWND>(window); }

// Window pixels per canvas pixel of the editor in window; 1 before its canvas exists.
int32_t scaleOf(HWND window) {
    Control* root = rootOf(window);
    return root && root->canvas ? root->canvas->scale : 1;
}

// Screen pixels per inch at 1×.
constexpr int kBaseDotsPerInch = 96;

// The DPI of window's monitor where Windows has GetDpiForWindow (10, 1607 on), else the system's.
int dotsPerInch(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    HMODULE user = GetModuleHandleA("user32.dll");
    const auto forWindow =
        user ? reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")))
             : nullptr;
    if (window && forWindow) {
        if (const UINT dpi = forWindow(window)) return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

void showFailure(HWND owner, const char* text) { MessageBoxA(owner, text, "", MB_OK); }

LRESULT paint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    RECT update;
    if (GetUpdateRect(window, &update, FALSE)) {
        if (Control* root = rootOf(window)) {
            root->drawRegion(root->makeContext(),
                             canvasArea({update.left, update.top, update.right, update.bottom}, scaleOf(window)));
        }
        ValidateRect(window, &update);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Gestures are polled by the controls, so a button press is the only mouse message handled; a
// release that ends a press before its gesture polls is taken from the queue by takeRelease.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        if (Control* root = rootOf(window)) root->alive = false;
        break;
    case WM_PAINT: return paint(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (Control* root = rootOf(window)) {
            const auto position = static_cast<uint32_t>(lParam);
            const Point at{static_cast<int32_t>(position & 0xFFFF), static_cast<int32_t>(position >> 16)};
            root->mouseDown(root->makeContext(), canvasPoint(at, scaleOf(window)));
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class Win32WindowSystem : public WindowSystem {
public:
    void createWindow(Control& root, int32_t scale) override {
        if (!registerWindowClass(windowProcedure)) {
            showFailure(nullptr, "Fail");
            return;
        }
        HWND window = CreateWindowExA(0, windowClassName(), "window", WS_CHILD | WS_VISIBLE, 0, 0,
                                      root.rect.width() * scale, root.rect.height() * scale,
                                      handleOf(root.parentWindow), nullptr, moduleInstance(), nullptr);
        if (!window) {
            unregisterWindowClass();
            showFailure(nullptr, "Window Creation Failure");
            return;
        }
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&root));
        root.window = window;
        auto canvas = std::make_unique<DDrawCanvas>();
        DDrawCanvas& surface = *canvas;
        root.canvas = std::move(canvas);
        if (surface.init(window, root.rect.width(), root.rect.height(), scale) != 0) {
            showFailure(window, "Graphics Library Failure");
            return;
        }
        root.alive = true;
    }

    void destroyWindow(Control& root) override {
        HWND window = handleOf(root.window);
        // The host may have destroyed its window, and ours with it, already.
        if (IsWindow(window) && rootOf(window) == &root) {
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            DestroyWindow(window);
        }
        root.window = nullptr;
        root.alive = false;
        unregisterWindowClass();
    }

    bool windowRect(WindowHandle window, Rect& screenRect) override {
        RECT area;
        if (!GetWindowRect(handleOf(window), &area)) return false;
        screenRect = {area.left, area.top, area.right, area.bottom};
        return true;
    }

    void invalidateRect(WindowHandle window, const Rect& rect) override {
        const Rect shown = windowArea(rect, scaleOf(handleOf(window)));
        RECT area{shown.left, shown.top, shown.right, shown.bottom};
        InvalidateRect(handleOf(window), &area, FALSE);
    }

    uint32_t pollButtons() override {
        static const struct {
            int key;
            uint32_t bit;
        } kKeys[] = {{VK_LBUTTON, kLeftButton}, {VK_MBUTTON, kMiddleButton}, {VK_RBUTTON, kRightButton},
                     {VK_SHIFT, kShiftKey},     {VK_CONTROL, kControlKey},   {VK_MENU, kAltKey}};
        uint32_t mask = 0;
        for (const auto& entry : kKeys) {
            if (GetAsyncKeyState(entry.key) < 0) mask |= entry.bit;
        }
        return mask;
    }

    bool takeRelease(WindowHandle window, uint32_t button, Point& position) override {
        UINT release = 0;
        switch (button) {
        case kLeftButton: release = WM_LBUTTONUP; break;
        case kMiddleButton: release = WM_MBUTTONUP; break;
        case kRightButton: release = WM_RBUTTONUP; break;
        default: return false;
        }
        MSG message;
        if (!PeekMessageA(&message, handleOf(window), release, release, PM_REMOVE)) return false;
        const auto at = static_cast<uint32_t>(message.lParam);
        // Client coordinates, signed: a release beyond the left or top edge is negative.
        position =
            canvasPoint({static_cast<int16_t>(at & 0xFFFF), static_cast<int16_t>(at >> 16)}, scaleOf(handleOf(window)));
        return true;
    }

    Point cursorPosition() override {
        POINT position{};
        GetCursorPos(&position);
        return {position.x, position.y};
    }

    int32_t desktopScale(WindowHandle parent) override {
        const int dpi = dotsPerInch(handleOf(parent));
        return dpi > 0 ? nearestWindowScale(static_cast<double>(dpi) / kBaseDotsPerInch) : 0;
    }

    // The host's message loop dispatches the window's messages, so dispatchEvents has nothing to do.
    void dispatchOnePaint(Control&) override {
        MSG message;
        if (PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
};

}  // namespace

WindowSystem& platformWindowSystem() {
    static Win32WindowSystem system;
    return system;
}
