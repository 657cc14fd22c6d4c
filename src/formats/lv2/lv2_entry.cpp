#include "formats/lv2/lv2_entry.h"

#include <cstring>
#include <new>

#include "formats/lv2/uris.h"
#include "formats/lv2/lv2_synth_plugin.h"
#include "platform/float_precision.h"

namespace {

Lv2SynthPlugin* plugin(LV2_Handle instance) { return static_cast<Lv2SynthPlugin*>(instance); }

LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                       const LV2_Feature* const* features) {
    const LV2_URID_Map* map = nullptr;
    const LV2_Log_Log* log = nullptr;
    for (const LV2_Feature* const* feature = features; feature != nullptr && *feature != nullptr; ++feature) {
        if (std::strcmp((*feature)->URI, LV2_URID_MAP_URI) == 0)
            map = static_cast<const LV2_URID_Map*>((*feature)->data);
        else if (std::strcmp((*feature)->URI, LV2_LOG_LOG_URI) == 0)
            log = static_cast<const LV2_Log_Log*>((*feature)->data);
    }
    if (map == nullptr || !(sampleRate > 0)) return nullptr;
    // Construction builds the rate tables, which need extended intermediates (docs/numerics.md).
    FloatPrecisionGuard precision;
    return new (std::nothrow) Lv2SynthPlugin(sampleRate, bundlePath, *map, log);
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) { plugin(instance)->connectPort(port, data); }

void activate(LV2_Handle instance) { plugin(instance)->activate(); }

void run(LV2_Handle instance, uint32_t frames) {
    FloatPrecisionGuard precision;
    plugin(instance)->run(frames);
}

void cleanup(LV2_Handle instance) { delete plugin(instance); }

LV2_State_Status save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*) {
    return plugin(instance)->save(store, handle);
}

LV2_State_Status restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
                         const LV2_Feature* const*) {
    return plugin(instance)->restore(retrieve, handle);
}

constexpr LV2_State_Interface kStateInterface = {save, restore};

const void* extensionData(const char* uri) {
    return std::strcmp(uri, LV2_STATE_INTERFACE_URI) == 0 ? &kStateInterface : nullptr;
}

constexpr LV2_Descriptor kDescriptor = {
    BRELVOX_LV2_URI, instantiate, connectPort, activate, run, nullptr, cleanup, extensionData,
};

}  // namespace

const LV2_Descriptor* synthDescriptor() { return &kDescriptor; }
