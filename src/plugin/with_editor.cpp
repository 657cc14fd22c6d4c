#include "plugin/plugin_editor.h"

EditorFactory pluginEditorFactory() { return createSynthEditor; }
