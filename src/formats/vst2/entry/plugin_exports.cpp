#include "formats/vst2/entry/plugin_editor.h"
#include "formats/vst2/plugin_entry.h"

#if defined(_WIN32)
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" PLUGIN_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
    return createSynthEffect(audioMaster, pluginEditorFactory());
}

#if !defined(_WIN32)
// Older hosts look for "main"; a C++ function of that name cannot return a pointer, hence the alias.
extern "C" PLUGIN_EXPORT AEffect* mainEntryAlias(audioMasterCallback) asm("main")
    __attribute__((alias("VSTPluginMain")));
#endif
