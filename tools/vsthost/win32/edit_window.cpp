#include "edit_window.h"

#include <cstdio>

#include <windows.h>

struct EditWindow::State {
    HWND window = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool closed = false;
};

namespace {

constexpr char kClassName[] = "vsthostEditWindow";

LRESULT CALLBACK hostWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        if (auto* closed = reinterpret_cast<bool*>(GetWindowLongPtrA(window, GWLP_USERDATA))) *closed = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

EditWindow::EditWindow() : state(std::make_unique<State>()) {}

EditWindow::~EditWindow() {
    if (state->window && !state->closed) DestroyWindow(state->window);
}

bool EditWindow::create(int32_t width, int32_t height) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = hostWindowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    state->width = width;
    state->height = height;
    // A frameless window: its client area starts at the screen's corner.
    state->window = CreateWindowExA(0, kClassName, "vsthost", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                    nullptr, windowClass.hInstance, nullptr);
    if (!state->window) {
        std::fprintf(stderr, "cannot create the window: error %lu\n", GetLastError());
        return false;
    }
    SetWindowLongPtrA(state->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state->closed));
    UpdateWindow(state->window);
    return true;
}

void EditWindow::resize(int32_t width, int32_t height) {
    state->width = width;
    state->height = height;
    SetWindowPos(state->window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

void* EditWindow::handle() const { return state->window; }

intptr_t EditWindow::displayValue() const { return 0; }

bool EditWindow::processEvents() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return !state->closed;
}

bool EditWindow::capture(RgbImage& image) {
    if (state->closed) return false;
    POINT corner{0, 0};
    ClientToScreen(state->window, &corner);
    // DirectDraw presents on the screen, not into the window's own device context.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, state->width, state->height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, state->width, state->height, screen, corner.x, corner.y, SRCCOPY) != 0;
    SelectObject(memory, previous);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = state->width;
    info.bmiHeader.biHeight = -state->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    image.width = state->width;
    image.height = state->height;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    const bool read = copied && GetDIBits(memory, bitmap, 0, static_cast<UINT>(state->height), image.pixels.data(),
                                          &info, DIB_RGB_COLORS) == state->height;
    for (uint32_t& pixel : image.pixels) pixel &= 0xFFFFFF;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return read;
}
