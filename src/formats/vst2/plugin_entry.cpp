#include "formats/vst2/plugin_entry.h"

#include <new>

#include "platform/float_precision.h"
#include "formats/vst2/synth_plugin.h"

AEffect* createSynthEffect(audioMasterCallback audioMaster, Vst2EditorFactory makeEditor) {
    if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
    // Construction builds the rate tables, which need extended intermediates (docs/numerics.md).
    FloatPrecisionGuard precision;
    auto* plugin = new (std::nothrow) SynthPlugin(audioMaster, makeEditor);
    return plugin ? plugin->getAeffect() : nullptr;
}
