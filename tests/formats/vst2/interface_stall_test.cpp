#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "patch/bank_file.h"
#include "patch/program_store.h"
#include "patch/store_lock.h"
#include "plugin_fixture.h"
#include "support/stall_probe.h"

namespace {

// A plug-in whose next change from an interface thread parks inside the call until the test lets it go.
class StallingPlugin : public SynthPlugin, public StallProbe {
public:
    StallingPlugin() : SynthPlugin(TestHost::callback) { pluginInstance().setHandOverProbe(this); }
};

std::string writeBankNamed(const char* name) {
    ProgramStore store;
    for (int32_t n = 0; n < kProgramCount; ++n) store.program(n).setName(name);
    std::vector<uint8_t> bank(static_cast<size_t>(writeBank(nullptr, store)));
    writeBank(bank.data(), store);
    // Named for this process, since other test runs may share the folder.
    const std::string path = ::testing::TempDir() + "stall-" + std::to_string(getpid()) + ".mkzb";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bank.data(), 1, bank.size(), file);
    std::fclose(file);
    return path;
}

std::string engineName(SynthPlugin& plugin, int32_t program) {
    return plugin.engine().programs().program(program).name();
}

// An interface thread parked in the middle of each kind of change: the audio thread renders 1000 blocks
// all the same, and the change arrives once the call is let go.
TEST(InterfaceStall, TheAudioThreadNeverWaitsForAStalledChange) {
    const std::string bank = writeBankNamed("Banked");
    char stalledName[] = "Stalled";
    char sourceName[] = "Source";
    const struct {
        const char* kind;
        std::function<void(SynthPlugin&)> prepare;
        std::function<void(SynthPlugin&)> call;
        std::function<bool(SynthPlugin&)> arrived;
    } cases[] = {
        {"parameter", nullptr, [](SynthPlugin& p) { p.setParameter(param::kFilterFrequency, 0.0f); },
         [](SynthPlugin& p) { return p.engine().getParameterValue(param::kFilterFrequency, 0) == 0; }},
        {"program switch", nullptr, [](SynthPlugin& p) { p.setProgram(9); },
         [](SynthPlugin& p) { return p.engine().currentProgram() == 9; }},
        {"rename", nullptr, [&](SynthPlugin& p) { p.setProgramName(stalledName); },
         [](SynthPlugin& p) { return engineName(p, 0) == "Stalled"; }},
        {"copy", [&](SynthPlugin& p) { p.setProgramName(sourceName); }, [](SynthPlugin& p) { p.copyProgram(12); },
         [](SynthPlugin& p) { return engineName(p, 12) == "Source"; }},
        {"bank load", nullptr,
         [&](SynthPlugin& p) {
             loadBankFile(nullptr, bank.c_str(), p.controller().programs(), nullptr, &p.controller().programLock());
         },
         [](SynthPlugin& p) { return engineName(p, 127) == "Banked"; }},
    };
    for (const auto& c : cases) {
        auto plugin = std::make_unique<StallingPlugin>();
        sendEvents(*plugin, {midiEvent(0, 0x90, 60, 100)});
        if (c.prepare) c.prepare(*plugin);
        plugin->stallNextChange();
        std::thread interface([&] { c.call(*plugin); });
        ASSERT_TRUE(plugin->waitUntilStalled()) << c.kind;
        for (int block = 0; block < 1000; ++block) renderReplacing(*plugin, 64);
        EXPECT_TRUE(plugin->stillStalled()) << c.kind << ": the blocks waited for the stalled call";
        plugin->release();
        interface.join();
        startBlock(*plugin);
        EXPECT_TRUE(c.arrived(*plugin)) << c.kind;
    }
    std::remove(bank.c_str());
}

}  // namespace
