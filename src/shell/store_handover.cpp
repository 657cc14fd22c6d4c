#include "shell/store_handover.h"

StoreHandover::StoreHandover()
    : filling_(&stores_[0]), taken_(&stores_[1]), waiting_(reinterpret_cast<uintptr_t>(&stores_[2])) {}

void StoreHandover::publish() {
    const uintptr_t previous = waiting_.exchange(reinterpret_cast<uintptr_t>(filling_) | kFresh, std::memory_order_acq_rel);
    filling_ = reinterpret_cast<ProgramStore*>(previous & ~kFresh);
}

const ProgramStore* StoreHandover::take() {
    if ((waiting_.load(std::memory_order_relaxed) & kFresh) == 0)
        return nullptr;
    const uintptr_t newest = waiting_.exchange(reinterpret_cast<uintptr_t>(taken_), std::memory_order_acq_rel);
    taken_ = reinterpret_cast<ProgramStore*>(newest & ~kFresh);
    return taken_;
}
