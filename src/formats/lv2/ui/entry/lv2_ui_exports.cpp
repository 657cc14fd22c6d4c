#include "formats/lv2/ui/lv2_ui_entry.h"

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? synthUiDescriptor() : nullptr;
}
