#pragma once

#include "formats/lv2/abi.h"

// The editor's descriptor, as the user-interface library's entry point hands it to hosts.
const LV2UI_Descriptor* synthUiDescriptor();
