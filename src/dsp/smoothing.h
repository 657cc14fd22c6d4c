#pragma once

#include <cstdint>

#include "dsp/smoothing_entry.h"
#include "dsp/voice.h"

// Entries made by parameter changes never count down; they end when the voice falls silent.
constexpr uint32_t kSmoothingCount = 0;

inline void unlinkSmoothingEntry(SmoothingList& list, SmoothingEntry& entry) {
    (entry.previous ? entry.previous->next : list.head) = entry.next;
    if (entry.next) entry.next->previous = entry.previous;
    entry = SmoothingEntry{};
}

// Moves every pending glide of a sounding voice one frame on, in creation order.
inline void stepSmoothing(Voice& v, float smoothingRate) {
    for (SmoothingEntry* entry = v.smoothing.head; entry;) {
        SmoothingEntry* next = entry->next;
        entry->current = static_cast<float>(entry->current +
                                            (static_cast<long double>(entry->target) - entry->current) * smoothingRate);
        *entry->field = static_cast<int32_t>(entry->current);
        if (--entry->remaining == 0) {
            *entry->field = entry->target;
            unlinkSmoothingEntry(v.smoothing, *entry);
        }
        entry = next;
    }
}

// Ends every pending glide, leaving its target in its field.
void disposeSmoothing(Voice& v);

// Writes a smoothed destination: through a glide while the voice sounds, otherwise at once.
void setSmoothed(Voice& v, int32_t& field, int32_t value, bool smooth);
