#include <X11/Xresource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "editor/control.h"
#include "editor/window_scale.h"
#include "editor/window_system.h"
#include "editor/x11/x11_canvas.h"
#include "editor/x11/x11_window.h"

namespace {

Window idOf(WindowHandle handle) { return static_cast<Window>(reinterpret_cast<uintptr_t>(handle)); }
WindowHandle handleOf(Window id) { return reinterpret_cast<WindowHandle>(static_cast<uintptr_t>(id)); }

// There is no owner window to show a box over on every host, so failures go to the log.
void showFailure(const char* text) { std::fprintf(stderr, "%s\n", text); }

void addToRegion(Rect& region, const Rect& area) {
    if (region.isEmpty()) region = area;
    else region.unite(area);
}

// The canvas pixels an expose of the window uncovers.
Rect exposedArea(const XExposeEvent& expose, int32_t scale) {
    return canvasArea({expose.x, expose.y, expose.x + expose.width, expose.y + expose.height}, scale);
}

// Screen pixels per inch at 1×, as the X resource Xft.dpi counts them.
constexpr double kBaseDotsPerInch = 96;

// The server's Xft.dpi resource as a scale; 0 when there is none.
int32_t resourceScale() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    int32_t scale = 0;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        XrmDatabase database = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue value{};
        if (database && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
            scale = nearestWindowScale(std::strtod(value.addr, nullptr) / kBaseDotsPerInch);
        if (database) XrmDestroyDatabase(database);
    }
    XCloseDisplay(display);
    return scale;
}

// The X11 button of one bit of the button mask; 0 for the keys.
unsigned int x11Button(uint32_t button) {
    switch (button) {
    case kLeftButton: return Button1;
    case kMiddleButton: return Button2;
    case kRightButton: return Button3;
    default: return 0;
    }
}

struct WantedRelease {
    Window window;
    unsigned int button;
};

Bool isWantedRelease(Display*, XEvent* event, XPointer wanted) {
    const auto& release = *reinterpret_cast<const WantedRelease*>(wanted);
    return event->type == ButtonRelease && event->xbutton.window == release.window &&
           event->xbutton.button == release.button;
}

class X11WindowSystem : public WindowSystem {
public:
    void createWindow(Control& root, int32_t scale) override {
        auto entry = std::make_unique<X11Window>();
        X11Window& state = *entry;
        state.display = XOpenDisplay(nullptr);
        if (!state.display) {
            showFailure("Fail");
            return;
        }
        state.scale = scale;
        state.width = root.rect.width() * scale;
        state.height = root.rect.height() * scale;
        XSetWindowAttributes attributes{};
        // No background: the server neither clears exposed areas nor flickers before the repaint.
        attributes.background_pixmap = None;
        // Releases are selected so that a press handled after its button went up still counts.
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
        state.window = XCreateWindow(state.display, idOf(root.parentWindow), 0, 0, static_cast<unsigned>(state.width),
                                     static_cast<unsigned>(state.height), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
        XWindowAttributes created{};
        if (!state.window || !XGetWindowAttributes(state.display, state.window, &created)) {
            XCloseDisplay(state.display);
            showFailure("Window Creation Failure");
            return;
        }
        state.visual = created.visual;
        state.depth = created.depth;
        state.gc = XCreateGC(state.display, state.window, 0, nullptr);
        XMapWindow(state.display, state.window);
        XFlush(state.display);
        root.window = handleOf(state.window);
        windows.push_back(std::move(entry));

        auto canvas = std::make_unique<X11Canvas>(state);
        const bool ready = canvas->init();
        root.canvas = std::move(canvas);
        if (!ready) {
            showFailure("Graphics Library Failure");
            return;
        }
        root.alive = true;
    }

    void destroyWindow(Control& root) override {
        for (auto it = windows.begin(); it != windows.end(); ++it) {
            X11Window& state = **it;
            if (state.window != idOf(root.window)) continue;
            // Closing the connection destroys the window too, and unlike XDestroyWindow it cannot
            // fail when the host has destroyed the window with its parent already. A lost server
            // gets no request at all.
            if (state.connected()) {
                XFreeGC(state.display, state.gc);
                XCloseDisplay(state.display);
            }
            windows.erase(it);
            break;
        }
        root.window = nullptr;
        root.alive = false;
    }

    bool windowRect(WindowHandle handle, Rect& screenRect) override {
        X11Window* state = find(handle);
        if (!state || !state->usable()) return false;
        int x = 0;
        int y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(state->display, state->window, DefaultRootWindow(state->display), 0, 0, &x, &y,
                                   &child)) {
            return false;
        }
        screenRect = {x, y, x + state->width, y + state->height};
        return true;
    }

    void invalidateRect(WindowHandle handle, const Rect& rect) override {
        X11Window* state = find(handle);
        // A zero width or height would mean "to the window's edge" here.
        if (!state || rect.isEmpty() || !state->usable()) return;
        const Rect area = windowArea(rect, state->scale);
        // With no background this only queues an expose, as an invalidated region does elsewhere.
        XClearArea(state->display, state->window, area.left, area.top, static_cast<unsigned>(area.width()),
                   static_cast<unsigned>(area.height()), True);
        XFlush(state->display);
    }

    uint32_t pollButtons() override {
        uint32_t mask = 0;
        queryPointer(nullptr, &mask);
        return mask;
    }

    // Every poll is a round trip, and the server sends a release before the answer that shows the
    // button up: a release that a poll missed is queued by then.
    bool takeRelease(WindowHandle handle, uint32_t button, Point& position) override {
        X11Window* state = find(handle);
        WantedRelease wanted{idOf(handle), x11Button(button)};
        if (!state || !state->usable() || wanted.button == 0) return false;
        XEvent event;
        if (!XCheckIfEvent(state->display, &event, isWantedRelease, reinterpret_cast<XPointer>(&wanted))) return false;
        position = canvasPoint({event.xbutton.x, event.xbutton.y}, state->scale);
        return true;
    }

    Point cursorPosition() override {
        Point position;
        queryPointer(&position, nullptr);
        return position;
    }

    void dispatchEvents(Control& root) override {
        const Window id = idOf(root.window);
        Rect exposed;
        for (;;) {
            X11Window* state = live(root);
            if (!state) return;
            if (XPending(state->display) <= 0) break;
            XEvent event;
            XNextEvent(state->display, &event);
            if (event.xany.window != id) continue;
            if (event.type == Expose) {
                addToRegion(exposed, exposedArea(event.xexpose, state->scale));
            } else if (event.type == DestroyNotify) {
                state->destroyed = true;
                root.alive = false;
                return;
            } else if (event.type == ButtonPress && event.xbutton.button >= Button1 &&
                       event.xbutton.button <= Button3) {
                // The screen is brought up to date before a gesture starts drawing over it.
                drawExposed(root, exposed);
                root.mouseDown(root.makeContext(), canvasPoint({event.xbutton.x, event.xbutton.y}, state->scale));
            }
        }
        drawExposed(root, exposed);
    }

    void dispatchOnePaint(Control& root) override {
        X11Window* state = live(root);
        if (!state) return;
        Rect exposed;
        XEvent event;
        while (XCheckTypedWindowEvent(state->display, state->window, Expose, &event)) {
            addToRegion(exposed, exposedArea(event.xexpose, state->scale));
        }
        drawExposed(root, exposed);
    }

    // GTK's GDK_SCALE, else the server's Xft.dpi; the same for every parent on one server.
    int32_t desktopScale(WindowHandle) override {
        if (const char* gtkScale = std::getenv("GDK_SCALE")) {
            char* end = nullptr;
            const double factor = std::strtod(gtkScale, &end);
            if (end != gtkScale && *end == '\0' && nearestWindowScale(factor) > 0) return nearestWindowScale(factor);
        }
        return resourceScale();
    }

private:
    X11Window* find(WindowHandle handle) {
        for (auto& entry : windows) {
            if (entry->window == idOf(handle)) return entry.get();
        }
        return nullptr;
    }

    // root's window while requests on it are safe; a window found destroyed is no longer alive.
    X11Window* live(Control& root) {
        X11Window* state = find(root.window);
        if (!state) return nullptr;
        if (state->usable()) return state;
        if (state->destroyed) root.alive = false;
        return nullptr;
    }

    static void drawExposed(Control& root, Rect& exposed) {
        if (exposed.isEmpty()) return;
        root.drawRegion(root.makeContext(), exposed);
        exposed = Rect{};
    }

    // The newest editor's connection answers for the pointer, which every screen shares.
    void queryPointer(Point* position, uint32_t* mask) {
        if (windows.empty() || !windows.back()->usable()) return;
        Display* display = windows.back()->display;
        Window rootWindow = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned int state = 0;
        XQueryPointer(display, DefaultRootWindow(display), &rootWindow, &child, &rootX, &rootY, &windowX, &windowY,
                      &state);
        if (position) *position = {rootX, rootY};
        if (!mask) return;
        static const struct {
            unsigned int x11;
            uint32_t bit;
        } kKeys[] = {{Button1Mask, kLeftButton}, {Button2Mask, kMiddleButton}, {Button3Mask, kRightButton},
                     {ShiftMask, kShiftKey},     {ControlMask, kControlKey},   {Mod1Mask, kAltKey}};
        for (const auto& key : kKeys) {
            if (state & key.x11) *mask |= key.bit;
        }
    }

    std::vector<std::unique_ptr<X11Window>> windows;
};

}  // namespace

WindowSystem& platformWindowSystem() {
    static X11WindowSystem system;
    return system;
}
