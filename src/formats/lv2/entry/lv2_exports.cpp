#include "formats/lv2/lv2_entry.h"

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? synthDescriptor() : nullptr;
}
