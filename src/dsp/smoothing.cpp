/*
 * Starts, retargets and ends glides of integer voice fields. setSmoothed looks an entry up by the
 * field's address, so a field has at most one glide, and stepSmoothing then moves it on.
 * disposeSmoothing ends them all early.
 */
#include "dsp/smoothing.h"

namespace {

SmoothingEntry* findEntry(SmoothingList& list, const int32_t& field) {
    for (SmoothingEntry* entry = list.head; entry; entry = entry->next)
        if (entry->field == &field) return entry;
    return nullptr;
}

// Links a free slot at the tail. The caller must set its field, since a null field still marks the
// slot as free.
SmoothingEntry* appendEntry(SmoothingList& list) {
    SmoothingEntry* last = nullptr;
    for (SmoothingEntry* entry = list.head; entry; entry = entry->next) last = entry;
    for (SmoothingEntry& entry : list.pool) {
        if (entry.field) continue;
        entry.previous = last;
        (last ? last->next : list.head) = &entry;
        return &entry;
    }
    return nullptr;
}

}  // namespace

void disposeSmoothing(Voice& v) {
    while (SmoothingEntry* entry = v.smoothing.head) {
        *entry->field = entry->target;
        unlinkSmoothingEntry(v.smoothing, *entry);
    }
}

void setSmoothed(Voice& v, int32_t& field, int32_t value, bool smooth) {
    SmoothingEntry* entry = findEntry(v.smoothing, field);
    if (smooth && value != field && isVoiceSounding(v)) {
        if (!entry && (entry = appendEntry(v.smoothing))) {
            entry->current = static_cast<float>(field);
            entry->field = &field;
        }
        if (entry) {
            entry->target = value;
            entry->remaining = kSmoothingCount;
            return;
        }
    } else if (entry) {
        entry->target = value;
        // The next frame's decrement reaches 0, which writes the exact target and frees the entry.
        entry->remaining = 1;
        return;
    }
    // A full pool also ends here, so the value jumps.
    field = value;
}
