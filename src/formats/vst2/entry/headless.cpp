#include "formats/vst2/entry/plugin_editor.h"

Vst2EditorFactory pluginEditorFactory() { return nullptr; }
