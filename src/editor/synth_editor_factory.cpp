#include "editor/synth_editor_factory.h"

#include "editor/synth_editor.h"
#include "editor/system_file_dialog.h"

std::unique_ptr<WindowEditor> createSynthEditor(EditorController& controller) {
    return std::make_unique<SynthEditor>(controller, platformWindowSystem(), systemFileDialog());
}
