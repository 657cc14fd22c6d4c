#include "midi_script.h"

#include <algorithm>
#include <iterator>

#include "file_bytes.h"
#include "midi_file.h"
#include "midi_timeline.h"

bool readMidiScript(const std::string& path, uint32_t sampleRate, std::vector<ScriptEvent>& script, int64_t& endFrame,
                    std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, bytes, error)) return false;
    MidiFile file;
    if (!parseMidiFile(bytes, file, error)) {
        error = path + ": " + error;
        return false;
    }
    const MidiTimeline timeline = placeOnFrames(file, sampleRate);
    for (const TimedMessage& timed : timeline.messages) {
        ScriptEvent event{};
        event.kind = ScriptEvent::Kind::midi;
        event.frame = timed.frame;
        std::copy(std::begin(timed.message), std::end(timed.message), event.midi);
        event.line = static_cast<int32_t>(script.size());
        script.push_back(event);
    }
    endFrame = timeline.endFrame;
    return true;
}
