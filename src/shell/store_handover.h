#pragma once

#include <atomic>
#include <cstdint>

#include "patch/program_store.h"

// Hands whole program stores from the interface threads to the audio thread by pointer, wait-free on
// both sides. Three stores take turns: one being filled, one waiting, one last taken. Taking gives
// the audio thread's previous store back to be filled again, so the audio thread never frees or
// allocates one; a store published before the last one was taken is simply filled again.
class StoreHandover {
public:
    StoreHandover();

    // Producer side; the caller lets one producer in at a time. Fill the store, then publish it.
    ProgramStore& filling() { return *filling_; }
    void publish();

    // Consumer side: the newest published store, or null when none came since the last call. It stays
    // the consumer's until the next call that returns a store.
    const ProgramStore* take();

private:
    static constexpr uintptr_t kFresh = 1;
    static_assert(std::atomic<uintptr_t>::is_always_lock_free);
    static_assert(alignof(ProgramStore) > kFresh);

    ProgramStore stores_[3];
    ProgramStore* filling_;
    ProgramStore* taken_;
    // The store in between, with kFresh set while the consumer has not taken it.
    std::atomic<uintptr_t> waiting_;
};
