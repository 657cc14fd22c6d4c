#pragma once

#include "editor/synth_editor_factory.h"

// The module's entry: init remembers the module's folder, where the default bank sits, and the editor
// the module's plug-ins get (none for null).
bool clapEntryInit(const char* pluginPath, EditorFactory makeEditor);
void clapEntryDeinit();
const void* clapEntryFactory(const char* factoryId);
