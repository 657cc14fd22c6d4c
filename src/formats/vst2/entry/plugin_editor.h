#pragma once

#include "editor/synth_editor_factory.h"

// The editor this plug-in library gives its plug-ins: each library links one definition.
EditorFactory pluginEditorFactory();
