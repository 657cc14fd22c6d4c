#pragma once

#include <memory>

#include "editor/window_editor.h"
#include "formats/vst2/aeff_editor.h"

class EditorController;

// Makes the editor of the VST 2 plug-in effect, which it edits through controller; a library without an
// editor gives none.
using Vst2EditorFactory = AEffEditor* (*)(AudioEffect* effect, EditorController& controller);

// The plug-in's editor behind the VST 2 editor calls.
class Vst2Editor : public AEffEditor {
public:
    Vst2Editor(AudioEffect* effect, std::unique_ptr<WindowEditor> editor);

    bool getRect(ERect** rectPointer) override;
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override { windowEditor->idle(); }
    void setParameter(int32_t index, float value) override { windowEditor->setParameter(index, value); }

    WindowEditor& editor() { return *windowEditor; }

private:
    std::unique_ptr<WindowEditor> windowEditor;
    ERect rect{};
};
