#include "formats/clap/clap_entry.h"

#include <cstring>

#include "formats/clap/abi.h"
#include "formats/clap/clap_synth_plugin.h"
#include "formats/clap/preset_discovery.h"
#include "instance/default_bank.h"
#include "platform/module_path.h"

namespace {

char bankFolder[kBankPathCapacity] = {};
EditorFactory editorFactory = nullptr;

const char* const features[] = {"instrument", "synthesizer", "stereo", nullptr};

const clap_plugin_descriptor descriptor{
    kClapVersion,    "com.tolvenar.brelvox",    "Brel Synth", "tolvenar", "", "", "",
    BRELVOX_VERSION, "Subtractive synthesiser", features};

const clap_plugin_factory factory{
    [](const clap_plugin_factory*) -> uint32_t { return 1; },
    [](const clap_plugin_factory*, uint32_t index) { return index == 0 ? &descriptor : nullptr; },
    [](const clap_plugin_factory*, const clap_host* host, const char* pluginId) -> const clap_plugin* {
        if (host == nullptr || pluginId == nullptr || std::strcmp(pluginId, descriptor.id) != 0 ||
            host->clap_version.major < 1)
            return nullptr;
        return (new ClapSynthPlugin(host, &descriptor, bankFolder, editorFactory))->clapPlugin();
    }};

}  // namespace

bool clapEntryInit(const char* pluginPath, EditorFactory makeEditor) {
    editorFactory = makeEditor;
    if (pluginPath == nullptr || std::strlen(pluginPath) >= kBankPathCapacity ||
        !moduleFolder(bankFolder, pluginPath, pathSeparator()))
        bankFolder[0] = 0;
    return true;
}

void clapEntryDeinit() {}

const void* clapEntryFactory(const char* factoryId) {
    if (factoryId == nullptr) return nullptr;
    if (std::strcmp(factoryId, kClapPluginFactoryId) == 0) return &factory;
    if (std::strcmp(factoryId, kClapPresetDiscoveryFactoryId) == 0 ||
        std::strcmp(factoryId, kClapPresetDiscoveryFactoryDraftId) == 0)
        return presetDiscoveryFactory(bankFolder);
    return nullptr;
}
