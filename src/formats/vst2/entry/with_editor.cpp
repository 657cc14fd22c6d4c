#include "editor/synth_editor_factory.h"
#include "formats/vst2/entry/plugin_editor.h"

namespace {

AEffEditor* makeSynthEditor(AudioEffect* effect, EditorController& controller) {
    return new Vst2Editor(effect, createSynthEditor(controller));
}

}  // namespace

Vst2EditorFactory pluginEditorFactory() { return makeSynthEditor; }
