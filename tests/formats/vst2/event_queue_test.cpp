#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "plugin_fixture.h"
#include "instance/midi_event_queue.h"

namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;

// The same notes through the queue of one block and through a host that splits the block itself
// must give the same samples.
struct SplitCase {
    const char* name;
    std::vector<VstMidiEvent> queued;
    // Pieces of the reference render: frames to render, then the events sent at once after them.
    std::vector<std::pair<int32_t, std::vector<VstMidiEvent>>> pieces;
};

TEST(EventQueue, BlocksSplitAtEventFramesInArrivalOrder) {
    const SplitCase cases[] = {
        {"frames 10, 5, 5",
         {midiEvent(10, kNoteOn, 60, 100), midiEvent(5, kNoteOn, 64, 100), midiEvent(5, kNoteOff, 64, 0)},
         {{5, {midiEvent(0, kNoteOn, 64, 100), midiEvent(0, kNoteOff, 64, 0)}},
          {5, {midiEvent(0, kNoteOn, 60, 100)}},
          {54, {}}}},
        {"same frame keeps arrival order",
         {midiEvent(7, kNoteOff, 64, 0), midiEvent(7, kNoteOn, 64, 100)},
         {{7, {midiEvent(0, kNoteOff, 64, 0), midiEvent(0, kNoteOn, 64, 100)}}, {57, {}}}},
        {"frame 1 splits off the first frame",
         {midiEvent(1, kNoteOn, 60, 100)},
         {{1, {midiEvent(0, kNoteOn, 60, 100)}}, {63, {}}}},
        {"adjacent frames 1 and 2",
         {midiEvent(1, kNoteOn, 60, 100), midiEvent(2, kNoteOn, 64, 100)},
         {{1, {midiEvent(0, kNoteOn, 60, 100)}}, {1, {midiEvent(0, kNoteOn, 64, 100)}}, {62, {}}}},
        {"adjacent frames 62 and 63",
         {midiEvent(62, kNoteOn, 60, 100), midiEvent(63, kNoteOn, 64, 100)},
         {{62, {midiEvent(0, kNoteOn, 60, 100)}}, {1, {midiEvent(0, kNoteOn, 64, 100)}}, {1, {}}}},
        {"frame 63 is the last one applied inside the block",
         {midiEvent(63, kNoteOn, 60, 100)},
         {{63, {midiEvent(0, kNoteOn, 60, 100)}}, {1, {}}}},
    };
    for (const SplitCase& c : cases) {
        auto queued = makePlugin();
        sendEvents(*queued, c.queued);
        const StereoBlock result = renderReplacing(*queued, 64);

        auto reference = makePlugin();
        StereoBlock expected(0, 0);
        for (const auto& [frames, events] : c.pieces) {
            append(expected, renderReplacing(*reference, frames));
            sendEvents(*reference, events);
        }
        EXPECT_EQ(result.left, expected.left) << c.name;
        EXPECT_EQ(result.right, expected.right) << c.name;
    }
}

// A burst of 1000 note events in one block, delivered in frame order and in reverse: every one plays at its
// frame, those of one frame in their arrival order, as a host that splits the block at each frame hears them.
TEST(EventQueue, ABurstOfAThousandNoteEventsInOneBlockPlaysWhole) {
    constexpr int kEvents = 1000;
    constexpr int32_t kFrames = 256;
    std::vector<VstMidiEvent> burst;
    for (int k = 0; k < kEvents; ++k) {
        const auto note = static_cast<uint8_t>(36 + (k / 2 * 7) % 60);
        burst.push_back(k % 2 == 0 ? midiEvent(k * kFrames / kEvents, kNoteOn, note, static_cast<uint8_t>(1 + k % 127))
                                   : midiEvent(k * kFrames / kEvents, kNoteOff, note, 0));
    }
    auto reference = makePlugin();
    StereoBlock expected(0, 0);
    int32_t position = 0;
    for (const VstMidiEvent& event : burst) {
        append(expected, renderReplacing(*reference, event.deltaFrames - position));
        position = event.deltaFrames;
        VstMidiEvent now = event;
        now.deltaFrames = 0;
        sendEvents(*reference, {now});
    }
    append(expected, renderReplacing(*reference, kFrames - position));

    // Reversed, the events of one frame arrive in reverse too; put back in order within each frame, the
    // queue must still sort the frames.
    std::vector<VstMidiEvent> reversed;
    for (auto first = burst.begin(); first != burst.end();) {
        auto last = std::find_if(first, burst.end(),
                                 [&](const VstMidiEvent& e) { return e.deltaFrames != first->deltaFrames; });
        reversed.insert(reversed.begin(), first, last);
        first = last;
    }
    for (const auto& [name, events] : {std::pair{"in order", burst}, std::pair{"frames reversed", reversed}}) {
        auto plugin = makePlugin();
        sendEvents(*plugin, events);
        const StereoBlock result = renderReplacing(*plugin, kFrames);
        EXPECT_EQ(result.left, expected.left) << name;
        EXPECT_EQ(result.right, expected.right) << name;
    }
}

TEST(EventQueue, TheSplitFixtureHearsTheOrderOfEventsOnOneFrame) {
    auto onThenOff = makePlugin();
    sendEvents(*onThenOff, {midiEvent(5, kNoteOn, 64, 100), midiEvent(5, kNoteOff, 64, 0)});
    auto offThenOn = makePlugin();
    sendEvents(*offThenOn, {midiEvent(5, kNoteOff, 64, 0), midiEvent(5, kNoteOn, 64, 100)});
    renderReplacing(*onThenOff, 64);
    renderReplacing(*offThenOn, 64);
    EXPECT_NE(renderReplacing(*onThenOff, 256).left, renderReplacing(*offThenOn, 256).left);
}

TEST(EventQueue, EventsAtFrameZeroOrBeforeApplyInProcessEvents) {
    for (int32_t frame : {0, -3}) {
        auto plugin = makePlugin();
        sendEvents(*plugin, {midiEvent(frame, kNoteOn, 60, 100)});
        EXPECT_EQ(plugin->engine().countSoundingVoices(), 1) << "frame " << frame;
    }
}

TEST(EventQueue, TimedEventsWaitForTheirFrame) {
    auto plugin = makePlugin();
    sendEvents(*plugin, {midiEvent(5, kNoteOn, 60, 100)});
    EXPECT_EQ(plugin->engine().countSoundingVoices(), 0);
}

TEST(EventQueue, AnEmptyBlockKeepsItsEventsAtTheirFrames) {
    auto plugin = makePlugin();
    sendEvents(*plugin, {midiEvent(5, kNoteOn, 60, 100)});
    StereoBlock empty(0, 0);
    plugin->processReplacing(nullptr, empty.outputs(), 0);
    plugin->process(nullptr, empty.outputs(), 0);
    EXPECT_EQ(plugin->engine().countSoundingVoices(), 0);

    auto reference = makePlugin();
    sendEvents(*reference, {midiEvent(5, kNoteOn, 60, 100)});
    EXPECT_EQ(renderReplacing(*plugin, 64).left, renderReplacing(*reference, 64).left);
}

TEST(EventQueue, EventsPastTheBlockApplyAtTheNextBlocksStart) {
    for (int32_t frame : {64, 1000}) {
        auto plugin = makePlugin();
        sendEvents(*plugin, {midiEvent(frame, kNoteOn, 60, 100)});
        const StereoBlock first = renderReplacing(*plugin, 64);
        EXPECT_EQ(first.left, std::vector<float>(64, 0.0f)) << "frame " << frame;

        auto reference = makePlugin();
        renderReplacing(*reference, 64);
        sendEvents(*reference, {midiEvent(0, kNoteOn, 60, 100)});
        EXPECT_EQ(renderReplacing(*plugin, 64).left, renderReplacing(*reference, 64).left) << "frame " << frame;
    }
}

TEST(EventQueue, NullListsAndForeignEventsAreSkipped) {
    auto plugin = makePlugin();
    EXPECT_EQ(plugin->processEvents(nullptr), 1);
    VstMidiEvent sysex = midiEvent(0, kNoteOn, 60, 100);
    sysex.type = kVstSysExType;
    sendEvents(*plugin, {sysex});
    EXPECT_EQ(plugin->engine().countSoundingVoices(), 0);
    sendEvents(*plugin, {sysex, midiEvent(0, kNoteOn, 62, 100)});
    EXPECT_EQ(plugin->engine().countSoundingVoices(), 1);
}

TEST(EventQueue, AFullPoolPlaysTheEventAtOnce) {
    auto plugin = makePlugin();
    // Controller 7 is one the engine ignores.
    sendEvents(*plugin, std::vector<VstMidiEvent>(MidiEventQueue::kPoolSize, midiEvent(10, 0xB0, 7, 100)));
    EXPECT_EQ(plugin->engine().countSoundingVoices(), 0);
    sendEvents(*plugin, {midiEvent(10, kNoteOn, 60, 100)});
    EXPECT_EQ(plugin->engine().countSoundingVoices(), 1);
    renderReplacing(*plugin, 64);
    sendEvents(*plugin, {midiEvent(10, kNoteOn, 62, 100)});
    EXPECT_EQ(plugin->engine().countSoundingVoices(), 1) << "the pool is whole again after the block";
}

TEST(MidiEventQueue, KeepsFrameOrderAndArrivalOrderWithinAFrame) {
    MidiEventQueue queue;
    const std::pair<uint32_t, int32_t> arrivals[] = {{1, 10}, {2, 5}, {3, 5}, {4, 12}, {5, 1}, {6, 10}};
    for (const auto& [message, frame] : arrivals) ASSERT_TRUE(queue.push(message, frame));
    std::vector<uint32_t> order;
    for (; queue.head() != nullptr; queue.popHead()) order.push_back(queue.head()->message);
    EXPECT_EQ(order, (std::vector<uint32_t>{5, 2, 3, 1, 6, 4}));
}

TEST(BlockProcessing, ProcessAddsAndProcessReplacingReplaces) {
    constexpr float kFill = 0.25f;
    auto fresh = makePlugin();
    auto adding = makePlugin();
    auto replacing = makePlugin();
    for (SynthPlugin* plugin : {fresh.get(), adding.get(), replacing.get()})
        sendEvents(*plugin, {midiEvent(0, kNoteOn, 60, 100)});
    const StereoBlock synth = renderReplacing(*fresh, 64);

    StereoBlock added(64, kFill);
    adding->process(nullptr, added.outputs(), 64);
    StereoBlock replaced(64, kFill);
    replacing->processReplacing(nullptr, replaced.outputs(), 64);

    ASSERT_NE(synth.left, std::vector<float>(64, 0.0f));
    EXPECT_EQ(replaced.left, synth.left);
    EXPECT_EQ(replaced.right, synth.right);
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(added.left[i], kFill + synth.left[i]) << "frame " << i;
        EXPECT_EQ(added.right[i], kFill + synth.right[i]) << "frame " << i;
    }
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// A host that calls process into buffers it cleared must hear exactly what processReplacing gives:
// compared as bit patterns, so that a negative zero or a NaN would show too.
TEST(BlockProcessing, ReplacingEqualsAccumulatingIntoZeroedBuffersBitForBit) {
    const std::pair<int32_t, std::vector<VstMidiEvent>> blocks[] = {
        {64, {midiEvent(0, kNoteOn, 48, 100), midiEvent(17, kNoteOn, 55, 90), midiEvent(40, kNoteOn, 64, 70)}},
        {1, {midiEvent(0, 0xE0, 0, 80)}},
        {333, {midiEvent(300, kNoteOff, 55, 0), midiEvent(500, kNoteOn, 67, 127)}},
        {0, {midiEvent(0, kNoteOff, 48, 0)}},
        {4096, {midiEvent(2000, kNoteOff, 64, 0), midiEvent(2001, kNoteOff, 67, 0)}},
    };
    auto replacing = makePlugin();
    auto accumulating = makePlugin();
    for (auto* plugin : {replacing.get(), accumulating.get()}) {
        // Noise and a resonant filter give both signs and many magnitudes.
        plugin->setParameter(param::kMixerNoise, 0.5f);
        plugin->setParameter(param::kFilterMode, 0.25f);
        plugin->setParameter(param::kFilterResonance, 0.9f);
    }
    for (const auto& [frames, events] : blocks) {
        sendEvents(*replacing, events);
        sendEvents(*accumulating, events);
        const StereoBlock replaced = renderReplacing(*replacing, frames);
        StereoBlock added(frames, 0.0f);
        accumulating->process(nullptr, added.outputs(), frames);
        ASSERT_TRUE(sameBits(replaced.left, added.left)) << frames << " frames";
        ASSERT_TRUE(sameBits(replaced.right, added.right)) << frames << " frames";
    }
    const StereoBlock tail = renderReplacing(*replacing, 64);
    EXPECT_NE(tail.left, std::vector<float>(64, 0.0f)) << "the released notes still sound";
}

}  // namespace
