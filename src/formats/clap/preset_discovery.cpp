#include "formats/clap/preset_discovery.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "instance/default_bank.h"
#include "patch/program_store.h"

namespace {

const char* folder = nullptr;

const clap_preset_discovery_provider_descriptor descriptor{kClapVersion, "com.tolvenar.brelvox.programs",
                                                           "Brel Synth programs", "tolvenar"};

struct Provider {
    clap_preset_discovery_provider calls;
    const clap_preset_discovery_indexer* indexer;
};

Provider& providerOf(const clap_preset_discovery_provider* provider) {
    return *static_cast<Provider*>(provider->provider_data);
}

bool declareLocation(const clap_preset_discovery_provider* provider) {
    const clap_preset_discovery_indexer* indexer = providerOf(provider).indexer;
    const clap_preset_discovery_location location{kClapPresetIsFactoryContent, "Brel Synth", kClapPresetLocationPlugin,
                                                  nullptr};
    return indexer->declare_location(indexer, &location);
}

bool listPrograms(const clap_preset_discovery_provider*, uint32_t kind, const char*,
                  const clap_preset_discovery_metadata_receiver* receiver) {
    if (kind != kClapPresetLocationPlugin || receiver == nullptr) return false;
    ProgramStore store;
    loadDefaultBank(folder, store);
    const clap_universal_plugin_id plugin{"clap", "com.tolvenar.brelvox"};
    for (int program = 0; program < kProgramCount; ++program) {
        char name[160];
        char key[8];
        // Led by the number, so that browsers sorting by name keep the bank's order.
        std::snprintf(name, sizeof name, "%03d %s", program, store.program(program).name());
        std::snprintf(key, sizeof key, "%d", program);
        if (!receiver->begin_preset(receiver, name, key)) break;
        receiver->add_plugin_id(receiver, &plugin);
        receiver->set_flags(receiver, kClapPresetIsFactoryContent);
    }
    return true;
}

const clap_preset_discovery_factory factory{
    [](const clap_preset_discovery_factory*) -> uint32_t { return 1; },
    [](const clap_preset_discovery_factory*, uint32_t index) { return index == 0 ? &descriptor : nullptr; },
    [](const clap_preset_discovery_factory*, const clap_preset_discovery_indexer* indexer,
       const char* providerId) -> const clap_preset_discovery_provider* {
        if (indexer == nullptr || providerId == nullptr || std::string_view(providerId) != descriptor.id)
            return nullptr;
        auto* provider = new Provider{};
        provider->indexer = indexer;
        provider->calls = {
            &descriptor,     provider,
            declareLocation, [](const clap_preset_discovery_provider* self) { delete &providerOf(self); },
            listPrograms,    [](const clap_preset_discovery_provider*, const char*) -> const void* { return nullptr; }};
        return &provider->calls;
    }};

}  // namespace

const clap_preset_discovery_factory* presetDiscoveryFactory(const char* bankFolder) {
    folder = bankFolder;
    return &factory;
}

bool presetProgram(const char* loadKey, int& program) {
    if (loadKey == nullptr) return false;
    char* end = nullptr;
    const long number = std::strtol(loadKey, &end, 10);
    if (end == loadKey || *end != 0 || number < 0 || number >= kProgramCount) return false;
    program = static_cast<int>(number);
    return true;
}
