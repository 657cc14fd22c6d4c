#pragma once

#include <cstdint>

// One timed MIDI event: the message's four bytes as a little-endian word and its frame in the block.
struct MidiEventNode {
    uint32_t message;
    int32_t frame;
    MidiEventNode* next;
};

// The events still due in the coming block, in ascending frame order and in order of arrival within
// a frame. Nodes come from a fixed pool so that the audio thread never allocates.
class MidiEventQueue {
public:
    static constexpr int kPoolSize = 4096;

    MidiEventQueue() { clear(); }
    MidiEventQueue(const MidiEventQueue&) = delete;
    MidiEventQueue& operator=(const MidiEventQueue&) = delete;

    // Places the event behind every queued event of the same or an earlier frame; false when the pool
    // is exhausted.
    bool push(uint32_t message, int32_t frame);
    MidiEventNode* head() const { return firstNode; }
    void popHead();
    void clear();

private:
    MidiEventNode pool[kPoolSize];
    MidiEventNode* firstNode;
    MidiEventNode* lastNode;
    MidiEventNode* freeList;
};
