#include "shell/midi_event_queue.h"

bool MidiEventQueue::push(uint32_t message, int32_t frame) {
    MidiEventNode* node = free_;
    if (node == nullptr)
        return false;
    free_ = node->next;
    node->message = message;
    node->frame = frame;
    node->next = nullptr;
    // Hosts send events in frame order, so appending is the common case.
    if (tail_ == nullptr || tail_->frame <= frame) {
        (tail_ ? tail_->next : head_) = node;
        tail_ = node;
        return true;
    }
    MidiEventNode** link = &head_;
    while ((*link)->frame <= frame)
        link = &(*link)->next;
    node->next = *link;
    *link = node;
    return true;
}

void MidiEventQueue::popHead() {
    MidiEventNode* node = head_;
    if (node == nullptr)
        return;
    head_ = node->next;
    if (head_ == nullptr)
        tail_ = nullptr;
    node->next = free_;
    free_ = node;
}

void MidiEventQueue::clear() {
    head_ = nullptr;
    tail_ = nullptr;
    free_ = nullptr;
    for (int i = kPoolSize - 1; i >= 0; --i) {
        pool_[i].next = free_;
        free_ = &pool_[i];
    }
}
