#pragma once

#include <cstdint>

#include "editor/control.h"
#include "editor/editor_controller.h"
#include "editor/editor_host.h"
#include "editor/window_system.h"

// The editor base: opens inside the host's window, owns the root control while open and keeps the
// host alive while a control runs its drag loop. It knows its plug-in only as the controller.
class WindowEditor : public EditorHost {
public:
    WindowEditor(EditorController& controller, WindowSystem& windowSystem, int32_t width, int32_t height);
    // Releases an open root too, so that no live window is left pointing at a freed editor.
    virtual ~WindowEditor();
    WindowEditor(const WindowEditor&) = delete;
    WindowEditor& operator=(const WindowEditor&) = delete;

    int32_t width() const { return windowWidth; }
    int32_t height() const { return windowHeight; }
    // Builds the editor inside parentWindow; true when it opened.
    virtual bool open(void* parentWindow) = 0;
    virtual void close() = 0;
    virtual void idle();
    virtual void update() {}
    // May come from any host thread: shows a parameter value the host set.
    virtual void setParameter(int32_t index, float value) = 0;

    void beginEdit(int32_t tag) override { controller.beginEdit(tag); }
    void endEdit(int32_t tag) override { controller.endEdit(tag); }
    // Called from inside drag loops: sleeps 5 ms four times out of five, services on the fifth.
    void pump() override;

    Control* rootControl() const { return root; }

protected:
    void releaseRoot();

    EditorController& controller;
    WindowSystem& system;
    Control* root = nullptr;
    // When pump next services the editor, on the pump's own clock.
    uint32_t due = 0;
    uint32_t now = 0;

private:
    const int32_t windowWidth;
    const int32_t windowHeight;
    // Keeps a drag loop started from dispatched events from dispatching the queue again.
    bool dispatching = false;
};
