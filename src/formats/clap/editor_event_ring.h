#pragma once

#include <atomic>
#include <cstdint>

#include "formats/clap/abi.h"

// The editor's gestures and values on their way to the host, which takes events only from inside
// process or flush: one producer (the editor's thread) and one consumer (whichever of the two runs),
// neither ever waiting. A full ring drops the event; the instance has the value already.
class EditorEventRing {
public:
    struct Event {
        uint16_t type;
        clap_id param;
        double value;
    };

    bool push(const Event& event) {
        const uint32_t tail = written.load(std::memory_order_relaxed);
        if (tail - read.load(std::memory_order_acquire) == kCapacity) return false;
        slots[tail % kCapacity] = event;
        written.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool pop(Event& event) {
        const uint32_t head = read.load(std::memory_order_relaxed);
        if (head == written.load(std::memory_order_acquire)) return false;
        event = slots[head % kCapacity];
        read.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    static constexpr uint32_t kCapacity = 256;
    Event slots[kCapacity] = {};
    std::atomic<uint32_t> written{0};
    std::atomic<uint32_t> read{0};
};
