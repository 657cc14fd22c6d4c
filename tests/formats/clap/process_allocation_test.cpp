#include <gtest/gtest.h>

#include <vector>

#include "clap_test_host.h"
#include "patch/parameter_ids.h"
#include "support/allocation_counter.h"

// A block with notes in both dialects, parameter and program changes and the editor's gestures to pass
// on allocates nothing.
TEST(ClapProcessAllocation, ProcessAllocatesNothing) {
    ClapTestHost host(true);
    host.plugin->activate(host.plugin, 44100, 1, 512);
    host.plugin->start_processing(host.plugin);
    std::vector<float> left(512), right(512);
    host.processInto(512, left.data(), right.data());
    host.noteOn(0, 60, 0.8);
    host.midi(10, 0x90, 64, 100);
    host.paramValue(100, param::kFilterFrequency, 30);
    host.midi(200, 0xE0, 0, 90);
    host.paramValue(250, kParamCount, 4);
    host.choke(300, 60);
    host.noteOff(400, -1);
    host.midi(500, 0xC0, 9, 0);
    host.editorController->beginEdit(param::kAmpOutput);
    host.editorController->setParameter(param::kAmpOutput, 0.5f);
    host.editorController->endEdit(param::kAmpOutput);
    host.outEvents.reserve(16);

    startCountingAllocations();
    host.processInto(512, left.data(), right.data());
    host.processInto(0, left.data(), right.data());
    host.processInto(512, nullptr, nullptr);
    const long allocations = stopCountingAllocations();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(host.outEvents.size(), 3u);
}
