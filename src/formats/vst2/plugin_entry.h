#pragma once

#include "formats/vst2/abi.h"
#include "formats/vst2/vst2_editor.h"

// The body of the library's entry point: null when the host answers 0 to its version query or when
// the plug-in cannot be made, else the new plug-in's record. makeEditor may be null.
AEffect* createSynthEffect(audioMasterCallback audioMaster, Vst2EditorFactory makeEditor);
