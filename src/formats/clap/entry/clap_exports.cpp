#include "formats/clap/abi.h"
#include "formats/clap/clap_entry.h"

#if defined(_WIN32)
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

namespace {
bool init(const char* pluginPath) { return clapEntryInit(pluginPath, createSynthEditor); }
}  // namespace

extern "C" PLUGIN_EXPORT const clap_plugin_entry clap_entry{kClapVersion, init, clapEntryDeinit, clapEntryFactory};
