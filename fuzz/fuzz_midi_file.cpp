// Feeds arbitrary bytes to the Standard MIDI File reader of vsthost. A file it accepts must place on frames
// in order, every message at or before the end frame.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "midi_file.h"
#include "midi_timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    MidiFile file;
    std::string error;
    if (!parseMidiFile(bytes, file, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const uint32_t rate : {1u, 48000u, kMaxMidiSampleRate}) {
        const MidiTimeline timeline = placeOnFrames(file, rate);
        int64_t previous = 0;
        for (const TimedMessage& message : timeline.messages) {
            if (message.frame < previous || message.frame > timeline.endFrame) std::abort();
            previous = message.frame;
        }
    }
    return 0;
}
