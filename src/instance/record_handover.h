#pragma once

#include <atomic>
#include <cstdint>

// Hands whole records (a program store, a restored session) from the interface threads to the audio
// thread by pointer, wait-free on both sides. Three records take turns: one being filled, one
// waiting, one last taken. Taking gives the audio thread's previous record back to be filled again,
// so the audio thread never frees or allocates one; a record published before the last one was
// taken is simply filled again.
template <typename Record>
class RecordHandover {
public:
    RecordHandover()
        : fillingRecord(&records[0]),
          takenRecord(&records[1]),
          waitingRecord(reinterpret_cast<uintptr_t>(&records[2])) {}

    // Producer side; the caller lets one producer in at a time. Fill the record, then publish it.
    Record& filling() { return *fillingRecord; }
    void publish() {
        const uintptr_t previous =
            waitingRecord.exchange(reinterpret_cast<uintptr_t>(fillingRecord) | kFresh, std::memory_order_acq_rel);
        fillingRecord = reinterpret_cast<Record*>(previous & ~kFresh);
    }
    // Also the producer's: the record published and not taken yet, or null. The consumer only reads it.
    const Record* waiting() const {
        const uintptr_t waiting = waitingRecord.load(std::memory_order_acquire);
        return (waiting & kFresh) != 0 ? reinterpret_cast<const Record*>(waiting & ~kFresh) : nullptr;
    }

    // Consumer side: the newest published record, or null when none came since the last call. It
    // stays the consumer's until the next call that returns a record.
    const Record* take() {
        if ((waitingRecord.load(std::memory_order_relaxed) & kFresh) == 0) return nullptr;
        const uintptr_t newest =
            waitingRecord.exchange(reinterpret_cast<uintptr_t>(takenRecord), std::memory_order_acq_rel);
        takenRecord = reinterpret_cast<Record*>(newest & ~kFresh);
        return takenRecord;
    }

private:
    static constexpr uintptr_t kFresh = 1;
    static_assert(std::atomic<uintptr_t>::is_always_lock_free);
    static_assert(alignof(Record) > kFresh);

    Record records[3];
    Record* fillingRecord;
    Record* takenRecord;
    // The record in between, with kFresh set while the consumer has not taken it.
    std::atomic<uintptr_t> waitingRecord;
};
