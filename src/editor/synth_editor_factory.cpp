#include "shell/synth_editor_factory.h"

#include "editor/synth_editor.h"
#include "platform/file_dialog.h"

AEffEditor* createSynthEditor(SynthPlugin* plugin) {
    return new SynthEditor(plugin, platformWindowSystem(), systemFileDialog());
}
