#include "formats/lv2/ui/lv2_ui_entry.h"

#include <cstring>
#include <new>

#include "formats/lv2/uris.h"
#include "formats/lv2/ui/lv2_synth_ui.h"

namespace {

Lv2SynthUi* ui(LV2UI_Handle handle) { return static_cast<Lv2SynthUi*>(handle); }

// The host's ui:scaleFactor among its options, as a float or a double atom; 0 when it gives none.
double scaleFactor(const LV2_Options_Option* options, const LV2_URID_Map& map) {
    if (options == nullptr) return 0;
    const LV2_URID key = map.map(map.handle, LV2_UI_SCALE_FACTOR_URI);
    const LV2_URID floatType = map.map(map.handle, LV2_ATOM_FLOAT_URI);
    const LV2_URID doubleType = map.map(map.handle, LV2_ATOM_DOUBLE_URI);
    for (const LV2_Options_Option* option = options; option->key != 0 || option->value != nullptr; ++option) {
        if (option->key != key || option->value == nullptr) continue;
        if (option->type == floatType && option->size == sizeof(float))
            return *static_cast<const float*>(option->value);
        if (option->type == doubleType && option->size == sizeof(double))
            return *static_cast<const double*>(option->value);
    }
    return 0;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller host, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    const LV2_URID_Map* map = nullptr;
    const LV2UI_Touch* touch = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2_Options_Option* options = nullptr;
    void* parent = nullptr;
    for (const LV2_Feature* const* feature = features; feature != nullptr && *feature != nullptr; ++feature) {
        if (std::strcmp((*feature)->URI, LV2_URID_MAP_URI) == 0)
            map = static_cast<const LV2_URID_Map*>((*feature)->data);
        else if (std::strcmp((*feature)->URI, LV2_UI_PARENT_URI) == 0) parent = (*feature)->data;
        else if (std::strcmp((*feature)->URI, LV2_UI_TOUCH_URI) == 0)
            touch = static_cast<const LV2UI_Touch*>((*feature)->data);
        else if (std::strcmp((*feature)->URI, LV2_UI_RESIZE_URI) == 0)
            resize = static_cast<const LV2UI_Resize*>((*feature)->data);
        else if (std::strcmp((*feature)->URI, LV2_OPTIONS_OPTIONS_URI) == 0)
            options = static_cast<const LV2_Options_Option*>((*feature)->data);
    }
    if (map == nullptr || parent == nullptr || pluginUri == nullptr || std::strcmp(pluginUri, BRELVOX_LV2_URI) != 0)
        return nullptr;
    auto* made = new (std::nothrow) Lv2SynthUi(write, host, *map, touch);
    if (made == nullptr) return nullptr;
    *widget = made->open(parent, scaleFactor(options, *map), resize);
    if (*widget == nullptr) {
        delete made;
        return nullptr;
    }
    return made;
}

void cleanup(LV2UI_Handle handle) { delete ui(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    ui(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) { return ui(handle)->idle(); }

constexpr LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri) {
    return std::strcmp(uri, LV2_UI_IDLE_INTERFACE_URI) == 0 ? &kIdleInterface : nullptr;
}

constexpr LV2UI_Descriptor kDescriptor = {BRELVOX_LV2_UI_URI, instantiate, cleanup, portEvent, extensionData};

}  // namespace

const LV2UI_Descriptor* synthUiDescriptor() { return &kDescriptor; }
