#pragma once

#include <cstdint>

#include "editor/rect.h"

class Control;

// An OS window, as the platform layer names it (HWND, an X11 window id, or a test's token).
using WindowHandle = void*;

// The button mask that the gesture loops poll.
constexpr uint32_t kLeftButton = 0x01;
constexpr uint32_t kMiddleButton = 0x02;
constexpr uint32_t kRightButton = 0x04;
constexpr uint32_t kShiftKey = 0x08;
constexpr uint32_t kControlKey = 0x10;
constexpr uint32_t kAltKey = 0x20;

// The OS side of the editor window and of mouse polling; one implementation per platform
// (editor/win32, editor/x11), and scripted ones in the tests. The root control owns
// the window and canvas that createWindow makes, and gives them back through destroyWindow.
// Toward the controls every position and area is in canvas pixels (window ones divided by the
// canvas's scale), except the screen positions of windowRect and cursorPosition.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Makes root's child window inside root.parentWindow, scale times root.rect's size, and its
    // canvas of root.rect's size; sets root.window and root.canvas as far as it gets, and root.alive
    // only on full success.
    virtual void createWindow(Control& root, int32_t scale) = 0;
    // Destroys root.window (the root has already destroyed its canvas) and gives the class use back.
    virtual void destroyWindow(Control& root) = 0;
    // The window's rectangle in screen coordinates; false when the OS cannot tell.
    virtual bool windowRect(WindowHandle window, Rect& screenRect) = 0;
    // Asks the OS for a repaint of rect (canvas pixels) without erasing.
    virtual void invalidateRect(WindowHandle window, const Rect& rect) = 0;
    // All six keys of the button mask, read afresh.
    virtual uint32_t pollButtons() = 0;
    // Takes from window's pending events the release of button (one bit of the mask) that ends the
    // press being handled, with where it happened in canvas pixels; false when there is none.
    // A quick click, a touchpad tap above all, can be over before its gesture first polls the buttons.
    virtual bool takeRelease(WindowHandle window, uint32_t button, Point& position) = 0;
    // The pointer in screen coordinates.
    virtual Point cursorPosition() = 0;
    // Handles the window's pending events (expose, button presses) for systems whose events no
    // host loop dispatches; the editor's idle calls it.
    virtual void dispatchEvents(Control& root) { (void)root; }
    // Handles at most one pending paint of this thread, as a drag loop's pump needs.
    virtual void dispatchOnePaint(Control& root) { (void)root; }
    // The whole scale the desktop asks of windows inside parent (null before the host gave one),
    // 1 to kMaxWindowScale; 0 when the desktop says nothing.
    virtual int32_t desktopScale(WindowHandle parent) {
        (void)parent;
        return 0;
    }
};

// The window system of the platform this plug-in was built for.
WindowSystem& platformWindowSystem();
