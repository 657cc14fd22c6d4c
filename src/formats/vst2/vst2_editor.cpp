#include "formats/vst2/vst2_editor.h"

#include <utility>

Vst2Editor::Vst2Editor(AudioEffect* effect, std::unique_ptr<WindowEditor> editor)
    : AEffEditor(effect), windowEditor(std::move(editor)) {}

// Asked afresh each time: the size follows the editor's scale, which the desktop is asked for only now.
bool Vst2Editor::getRect(ERect** rectPointer) {
    rect = {0, 0, static_cast<int16_t>(windowEditor->height()), static_cast<int16_t>(windowEditor->width())};
    *rectPointer = &rect;
    return true;
}

bool Vst2Editor::open(void* parentWindow) {
    AEffEditor::open(parentWindow);
    return windowEditor->open(parentWindow);
}

void Vst2Editor::close() {
    windowEditor->close();
    AEffEditor::close();
}
