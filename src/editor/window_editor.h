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

    // The window's size: the canvas's times scale(). The calls a front makes are inline or virtual,
    // so a front links no editor code.
    int32_t width() const { return canvasWidth * scale(); }
    int32_t height() const { return canvasHeight * scale(); }
    // Window pixels per canvas pixel, 1 to kMaxWindowScale: the user's BRELVOX_UI_SCALE wins, then
    // the host's setScale, then what the desktop asks (read once, when first needed), then 1.
    virtual int32_t scale() const;
    // The scale factor a host gives where its format has one (LV2 ui:scaleFactor, VST3 content
    // scaling, CLAP gui.set_scale), taken to the nearest whole scale; 0 or less forgets it. An open
    // editor whose scale changes opens again in the same parent; the host then sizes its window from
    // width() and height().
    virtual void setScale(double factor);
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
    // The host's window the editor is open in; null while closed.
    void* parent = nullptr;
    // When pump next services the editor, on the pump's own clock.
    uint32_t due = 0;
    uint32_t now = 0;

private:
    static constexpr int32_t kDesktopUnread = -1;

    const int32_t canvasWidth;
    const int32_t canvasHeight;
    int32_t hostScale = 0;
    // The desktop's answer, kept so that the size told to the host stays the size opened.
    mutable int32_t desktopScale = kDesktopUnread;
    // Keeps a drag loop started from dispatched events from dispatching the queue again.
    bool dispatching = false;
};
