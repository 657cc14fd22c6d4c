#include "instance/midi_event_queue.h"

bool MidiEventQueue::push(uint32_t message, int32_t frame) {
    MidiEventNode* node = freeList;
    if (node == nullptr) return false;
    freeList = node->next;
    node->message = message;
    node->frame = frame;
    node->next = nullptr;
    // Hosts send events in frame order, so appending is the common case.
    if (lastNode == nullptr || lastNode->frame <= frame) {
        (lastNode ? lastNode->next : firstNode) = node;
        lastNode = node;
        return true;
    }
    MidiEventNode** link = &firstNode;
    while ((*link)->frame <= frame) link = &(*link)->next;
    node->next = *link;
    *link = node;
    return true;
}

void MidiEventQueue::popHead() {
    MidiEventNode* node = firstNode;
    if (node == nullptr) return;
    firstNode = node->next;
    if (firstNode == nullptr) lastNode = nullptr;
    node->next = freeList;
    freeList = node;
}

void MidiEventQueue::clear() {
    firstNode = nullptr;
    lastNode = nullptr;
    freeList = nullptr;
    for (int i = kPoolSize - 1; i >= 0; --i) {
        pool[i].next = freeList;
        freeList = &pool[i];
    }
}
