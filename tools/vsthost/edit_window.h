#pragma once

#include <cstdint>
#include <memory>

#include "png/png.h"

// The host's top-level window that an editor opens inside, placed at the screen's top-left
// corner so that scripted input can find it without a window manager.
class EditWindow {
public:
    EditWindow();
    ~EditWindow();
    EditWindow(const EditWindow&) = delete;
    EditWindow& operator=(const EditWindow&) = delete;

    // False, with a message printed, when there is no display or no window.
    bool create(int32_t width, int32_t height);
    void resize(int32_t width, int32_t height);
    // What effEditOpen gets in ptr and value (X11 hosts pass their display too).
    void* handle() const;
    intptr_t displayValue() const;
    // Handles the host window's pending events, dispatching the plug-in's where the platform
    // leaves that to the host; false once the window was closed.
    bool processEvents();
    // The window's content as it shows on the screen.
    bool capture(RgbImage& image);

private:
    struct State;
    std::unique_ptr<State> state;
};
