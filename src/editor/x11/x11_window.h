#pragma once

#include <X11/Xlib.h>

#include <cstdint>

// One editor window with a display connection of its own, so that the host's event loop never
// sees its events and closing the connection takes the window with it.
struct X11Window {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    // The window's size in window pixels, scale times the canvas.
    int32_t width = 0;
    int32_t height = 0;
    int32_t scale = 1;
    // Set once the window was destroyed by the host (with its parent) or the server went away:
    // any further request on it would end the process in Xlib's default error handlers.
    bool destroyed = false;
    bool serverLost = false;

    // True while the server is there; notices a closed connection.
    bool connected();
    // True while requests on the window are safe; notices a lost server or a destroyed window.
    bool usable();
};
