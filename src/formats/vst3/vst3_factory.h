#pragma once

#include "editor/synth_editor_factory.h"
#include "formats/vst3/abi.h"

// The module's one factory, making processors and controllers whose editor makeEditor makes.
vst3::IPluginFactory* vst3PluginFactory(EditorFactory makeEditor);
