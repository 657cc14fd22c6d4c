#include "midi_timeline.h"

#include <algorithm>

namespace {

constexpr uint32_t kDefaultMicrosecondsPerQuarter = 500000;
constexpr uint64_t kMicrosecondsPerSecond = 1000000;

// Time is counted exactly as an integer of units per tick, over a whole number of units per second:
// microseconds per quarter note over ticks per quarter million, or for SMPTE divisions, 1 over
// frames per second times ticks per frame (1001 over 30000 times ticks per frame at drop-frame 30).
struct TimeBase {
    bool followsTempo;
    uint64_t unitsPerTick;
    uint64_t unitsPerSecond;
};

TimeBase timeBaseOf(uint16_t division) {
    if ((division & 0x8000) == 0) return {true, kDefaultMicrosecondsPerQuarter, division * kMicrosecondsPerSecond};
    const int framesPerSecond = -static_cast<int8_t>(division >> 8);
    const uint64_t ticksPerFrame = division & 0xFF;
    if (framesPerSecond == 29) return {false, 1001, 30000 * ticksPerFrame};
    return {false, 1, static_cast<uint64_t>(framesPerSecond) * ticksPerFrame};
}

// The nearest frame to units / unitsPerSecond seconds, halves rounded up. Split into whole seconds
// and a remainder so that no product leaves 64 bits: units stay below 2^56 (tempo below 2^24 times
// ticks below 2^32), unitsPerSecond below 2^35 and the rate at most 2^20.
int64_t frameAt(uint64_t units, uint64_t unitsPerSecond, uint64_t rate) {
    const uint64_t seconds = units / unitsPerSecond;
    const uint64_t remainder = units % unitsPerSecond;
    return static_cast<int64_t>(seconds * rate + (2 * remainder * rate + unitsPerSecond) / (2 * unitsPerSecond));
}

struct Place {
    uint32_t tick;
    const TrackEvent* event;
};

}  // namespace

MidiTimeline placeOnFrames(const MidiFile& file, uint32_t sampleRate) {
    std::vector<Place> order;
    for (const std::vector<TrackEvent>& track : file.tracks)
        for (const TrackEvent& event : track) order.push_back({event.tick, &event});
    // Tracks were appended in order, so a stable sort keeps equal ticks by track, then by position.
    std::stable_sort(order.begin(), order.end(), [](const Place& a, const Place& b) { return a.tick < b.tick; });

    TimeBase base = timeBaseOf(file.division);
    MidiTimeline timeline;
    uint64_t unitsBefore = 0;
    uint32_t tickBefore = 0;
    for (const Place& place : order) {
        const uint64_t units = unitsBefore + base.unitsPerTick * (place.tick - tickBefore);
        const int64_t frame = frameAt(units, base.unitsPerSecond, sampleRate);
        const TrackEvent& event = *place.event;
        if (event.kind == TrackEvent::Kind::channel) {
            TimedMessage timed{frame, {event.message[0], event.message[1], event.message[2]}};
            timeline.messages.push_back(timed);
        } else if (event.kind == TrackEvent::Kind::tempo && base.followsTempo) {
            unitsBefore = units;
            tickBefore = place.tick;
            base.unitsPerTick = event.microsecondsPerQuarter;
        }
        timeline.endFrame = std::max(timeline.endFrame, frame);
    }
    return timeline;
}
