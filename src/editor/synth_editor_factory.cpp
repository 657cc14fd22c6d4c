#include "editor/synth_editor_factory.h"

#include "editor/synth_editor.h"
#include "editor/system_file_dialog.h"

AEffEditor* createSynthEditor(AudioEffectX* effect, EditorController& controller) {
    return new SynthEditor(effect, controller, platformWindowSystem(), systemFileDialog());
}
