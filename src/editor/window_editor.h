#pragma once

#include <cstdint>

#include "editor/control.h"
#include "editor/editor_host.h"
#include "editor/window_system.h"
#include "vst/aeff_editor.h"

class AudioEffectX;

// The editor base: answers the host's editor calls, owns the root control while open and keeps
// the host alive while a control runs its drag loop.
class WindowEditor : public AEffEditor, public EditorHost {
public:
    // Registers itself with plugin, which tells the host that there is an editor.
    WindowEditor(AudioEffectX* plugin, WindowSystem& windowSystem);
    // Releases an open root too, so that no live window is left pointing at a freed editor.
    ~WindowEditor() override;

    bool getRect(ERect** rectPointer) override;
    bool open(void* parentWindow) override;
    void idle() override;
    virtual void update() {}

    void beginEdit(int32_t tag) override;
    void endEdit(int32_t tag) override;
    // Called from inside drag loops: sleeps 5 ms four times out of five, services on the fifth.
    void pump() override;

    Control* rootControl() const { return root; }

protected:
    void releaseRoot();

    AudioEffectX* plugin;
    WindowSystem& system;
    ERect rect{};
    Control* root = nullptr;
    // When pump next services the editor, on the pump's own clock.
    uint32_t due = 0;
    uint32_t now = 0;

private:
    // Keeps a drag loop started from dispatched events from dispatching the queue again.
    bool dispatching = false;
};
