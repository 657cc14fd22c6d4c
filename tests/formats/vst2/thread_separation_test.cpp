#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugin_fixture.h"

namespace {

// The audio thread renders while the interface thread changes voices, programs and the rate; under
// ThreadSanitizer any access that the hand-over between the threads does not order shows up as a race.
TEST(ThreadSeparation, InterfaceCallsDuringTheRenderKeepTheirEffect) {
    auto plugin = makePlugin();
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int block = 0; !done || block < 64; ++block) {
            sendEvents(*plugin, {midiEvent(block % 32, 0x90, static_cast<uint8_t>(36 + block % 48), 100),
                                 midiEvent(40, 0x80, static_cast<uint8_t>(36 + (block + 24) % 48), 0)});
            renderReplacing(*plugin, 64);
        }
    });
    char name[64];
    for (int round = 0; round < 200; ++round) {
        plugin->setParameter(param::kNotelogic, static_cast<float>(round % 20) / 19);
        plugin->setParameter(param::kFilterFrequency, static_cast<float>(round % 256) / 255);
        plugin->setProgram(round % 4);
        plugin->getParameterDisplay(37, name);
        if (round % 50 == 0) plugin->setSampleRate(round % 100 == 0 ? 44100.0f : 48000.0f);
    }
    done = true;
    audio.join();
    EXPECT_EQ(plugin->getProgram(), 3);
    EXPECT_EQ(plugin->getParameter(param::kNotelogic), 19.0f / 19);
    plugin->getParameterDisplay(72, name);
    EXPECT_STREQ(name, "Poly 16");
}

}  // namespace
