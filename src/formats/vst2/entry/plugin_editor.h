#pragma once

#include "formats/vst2/vst2_editor.h"

// The editor this plug-in library gives its plug-ins: each library links one definition.
Vst2EditorFactory pluginEditorFactory();
