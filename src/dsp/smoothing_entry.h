#pragma once

#include <cstdint>

// One pending glide of an integer voice field towards a new value.
struct SmoothingEntry {
    float current = 0;
    int32_t target = 0;
    uint32_t remaining = 0;    // frames left; reaching 0 by a decrement ends the entry
    int32_t* field = nullptr;  // null while the entry is free
    SmoothingEntry* previous = nullptr;
    SmoothingEntry* next = nullptr;
};

// A voice's entries in creation order, drawn from a pool with one entry per smoothed destination.
struct SmoothingList {
    static constexpr int kPoolSize = 19;

    SmoothingEntry* head = nullptr;
    SmoothingEntry pool[kPoolSize];
};
