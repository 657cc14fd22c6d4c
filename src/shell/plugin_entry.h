#pragma once

#include "vst/abi.h"

// The body of the library's entry point: null when the host answers 0 to its version query or when
// the plug-in cannot be made, else the new plug-in's record.
AEffect* createSynthEffect(audioMasterCallback audioMaster);
