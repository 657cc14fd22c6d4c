#include "formats/vst2/entry/plugin_editor.h"

EditorFactory pluginEditorFactory() { return nullptr; }
