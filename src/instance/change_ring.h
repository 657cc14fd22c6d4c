#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

// Hands change keys from the interface threads to the audio thread, wait-free on both sides. A key
// means "this setting changed; apply its newest value", and it waits in the ring at most once: a
// burst of changes to one setting between two blocks costs one entry and the last value wins, and
// the ring, with room for every key at once, can never fill.
template <uint32_t KeyCount>
class ChangeRing {
public:
    ChangeRing() {
        for (std::atomic<bool>& flag : queued) flag.store(false, std::memory_order_relaxed);
        for (std::atomic<uint32_t>& key : keys) key.store(0, std::memory_order_relaxed);
    }

    // Producer side; the caller lets one producer in at a time. The new value must be stored before.
    void mark(uint32_t key) {
        if (queued[key].exchange(true, std::memory_order_acq_rel)) return;
        const uint32_t tail = writeCount.load(std::memory_order_relaxed);
        keys[tail & kMask].store(key, std::memory_order_relaxed);
        writeCount.store(tail + 1, std::memory_order_release);
    }

    // Consumer side: the oldest waiting key. Its value must be read after this returns, so that a
    // change marked meanwhile is either seen now or queued again.
    bool take(uint32_t& key) {
        if (readCount == writeCount.load(std::memory_order_acquire)) return false;
        key = keys[readCount & kMask].load(std::memory_order_relaxed);
        ++readCount;
        queued[key].exchange(false, std::memory_order_acq_rel);
        return true;
    }

private:
    static constexpr uint32_t kCapacity = std::bit_ceil(KeyCount);
    static constexpr uint32_t kMask = kCapacity - 1;
    static_assert(std::atomic<uint32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

    std::atomic<uint32_t> keys[kCapacity];
    std::atomic<bool> queued[KeyCount];
    // The consumer's own position.
    uint32_t readCount = 0;
    std::atomic<uint32_t> writeCount{0};
};
