#include "edit_window.h"

#include <cstdio>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

struct EditWindow::State {
    Display* display = nullptr;
    Window window = 0;
    Atom deleteWindow = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool closed = false;
};

namespace {

// The colour of an image pixel, whatever the visual's masks.
uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long bits = mask >> shift;
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / bits);
}

}  // namespace

EditWindow::EditWindow() : state(std::make_unique<State>()) {}

EditWindow::~EditWindow() {
    if (state->display) XCloseDisplay(state->display);
}

bool EditWindow::create(int32_t width, int32_t height) {
    state->display = XOpenDisplay(nullptr);
    if (!state->display) {
        std::fprintf(stderr, "cannot open the display\n");
        return false;
    }
    Display* display = state->display;
    state->width = width;
    state->height = height;
    state->window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, BlackPixel(display, DefaultScreen(display)),
                                        BlackPixel(display, DefaultScreen(display)));
    XStoreName(display, state->window, "vsthost");
    state->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, state->window, &state->deleteWindow, 1);
    XSelectInput(display, state->window, StructureNotifyMask);
    XMapWindow(display, state->window);
    // The plug-in gets a window that is already on the screen, as hosts hand it.
    XEvent event;
    do XNextEvent(display, &event);
    while (event.type != MapNotify);
    return true;
}

void EditWindow::resize(int32_t width, int32_t height) {
    state->width = width;
    state->height = height;
    XResizeWindow(state->display, state->window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(state->display);
}

void* EditWindow::handle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(state->window)); }

intptr_t EditWindow::displayValue() const { return reinterpret_cast<intptr_t>(state->display); }

bool EditWindow::processEvents() {
    while (!state->closed && XPending(state->display) > 0) {
        XEvent event;
        XNextEvent(state->display, &event);
        if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == state->deleteWindow)
            state->closed = true;
        if (event.type == DestroyNotify && event.xdestroywindow.window == state->window) state->closed = true;
    }
    return !state->closed;
}

bool EditWindow::capture(RgbImage& image) {
    XSync(state->display, False);
    XWindowAttributes attributes;
    if (state->closed || !XGetWindowAttributes(state->display, state->window, &attributes)) return false;
    XImage* shot = XGetImage(state->display, state->window, 0, 0, static_cast<unsigned>(state->width),
                             static_cast<unsigned>(state->height), AllPlanes, ZPixmap);
    if (!shot) return false;
    const Visual* visual = attributes.visual;
    image.width = state->width;
    image.height = state->height;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.pixels[static_cast<size_t>(y) * image.width + x] = channel(pixel, visual->red_mask) << 16 |
                                                                     channel(pixel, visual->green_mask) << 8 |
                                                                     channel(pixel, visual->blue_mask);
        }
    }
    XDestroyImage(shot);
    return true;
}
