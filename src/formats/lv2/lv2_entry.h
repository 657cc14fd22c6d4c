#pragma once

#include "formats/lv2/abi.h"

// The plug-in's descriptor, as the library's entry point hands it to hosts.
const LV2_Descriptor* synthDescriptor();
