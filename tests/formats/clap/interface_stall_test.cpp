#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "clap_test_host.h"
#include "formats/clap/clap_synth_plugin.h"
#include "patch/parameter_ids.h"
#include "support/stall_probe.h"

namespace {

double value(ClapTestHost& host, clap_id id) {
    double result = -1;
    host.extension<clap_plugin_params>(kClapParamsId)->get_value(host.plugin, id, &result);
    return result;
}

// A state load and the editor's edits, each parked in the middle: the audio thread processes 1000 blocks
// all the same, and the change arrives once the call is let go.
TEST(ClapInterfaceStall, ProcessNeverWaitsForAStalledChange) {
    ClapTestHost source;
    source.paramValue(0, kParamCount, 6);
    source.paramValue(0, param::kFilterFrequency, 11);
    source.flush();
    const std::vector<uint8_t> state = source.saveState();

    ClapTestHost host(true);
    host.plugin->activate(host.plugin, 44100, 1, 64);
    host.plugin->start_processing(host.plugin);
    StallProbe probe;
    ClapSynthPlugin::of(host.plugin).pluginInstance().setHandOverProbe(&probe);
    std::vector<float> left(64), right(64);
    host.processInto(64, left.data(), right.data());

    struct Change {
        const char* name;
        std::function<void()> make;
        std::function<bool()> arrived;
    };
    const std::vector<Change> changes = {
        {"state", [&] { host.loadState(state); }, [&] { return value(host, kParamCount) == 6; }},
        {"editor parameter", [&] { host.editorController->setParameter(param::kAmpOutput, 0.0f); },
         [&] { return value(host, param::kAmpOutput) == 0; }},
        {"editor program", [&] { host.editorController->setProgram(9); },
         [&] { return value(host, kParamCount) == 9; }},
    };
    for (const Change& change : changes) {
        probe.stallNextChange();
        std::thread interfaceThread(change.make);
        ASSERT_TRUE(probe.waitUntilStalled()) << change.name;
        for (int block = 0; block < 1000; ++block) host.processInto(64, left.data(), right.data());
        EXPECT_TRUE(probe.stillStalled()) << change.name;
        probe.release();
        interfaceThread.join();
        host.processInto(64, left.data(), right.data());
        EXPECT_TRUE(change.arrived()) << change.name;
    }
}

}  // namespace
