#include "editor/synth_editor_factory.h"
#include "formats/vst3/vst3_factory.h"

#if defined(_WIN32)
#define VST3_EXPORT extern "C" __declspec(dllexport)
#else
#define VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

VST3_EXPORT vst3::IPluginFactory* VST3_CALL GetPluginFactory() { return vst3PluginFactory(createSynthEditor); }

#if defined(_WIN32)
VST3_EXPORT bool VST3_CALL InitDll() { return true; }
VST3_EXPORT bool VST3_CALL ExitDll() { return true; }
#else
VST3_EXPORT bool ModuleEntry(void*) { return true; }
VST3_EXPORT bool ModuleExit() { return true; }
#endif
