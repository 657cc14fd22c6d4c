#include "midi_file.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kChunkHeaderSize = 8;
constexpr uint32_t kHeaderLength = 6;
constexpr int kMaxVariableLengthBytes = 4;
constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kSysExContinuation = 0xF7;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kDefaultReleaseVelocity = 64;

uint32_t readBig32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

uint16_t readBig16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

std::string fault(size_t offset, const std::string& what) { return "byte " + std::to_string(offset) + ": " + what; }

std::string hexByte(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Reads one track chunk's events; every fault names its offset in the whole file.
class TrackReader {
public:
    TrackReader(const std::vector<uint8_t>& bytes, size_t begin, size_t end)
        : bytes(bytes), position(begin), end(end) {}

    bool read(std::vector<TrackEvent>& events, std::string& error);

private:
    bool byte(uint8_t& value);
    bool variableLength(uint32_t& value);
    bool skip(uint32_t count);
    bool fail(size_t offset, const std::string& what);
    bool readMeta(std::vector<TrackEvent>& events, bool& ended);
    bool readChannel(uint8_t first, size_t offset, std::vector<TrackEvent>& events);

    const std::vector<uint8_t>& bytes;
    size_t position;
    size_t end;
    uint32_t tick = 0;
    // The status of the last channel message; 0 until the track has given one.
    uint8_t runningStatus = 0;
    std::string message;
};

bool TrackReader::fail(size_t offset, const std::string& what) {
    message = fault(offset, what);
    return false;
}

bool TrackReader::byte(uint8_t& value) {
    if (position == end) return fail(position, "an event runs past the end of its track chunk");
    value = bytes[position++];
    return true;
}

bool TrackReader::variableLength(uint32_t& value) {
    const size_t start = position;
    value = 0;
    for (int i = 0; i < kMaxVariableLengthBytes; ++i) {
        uint8_t next = 0;
        if (!byte(next)) return false;
        value = value << 7 | (next & 0x7F);
        if ((next & 0x80) == 0) return true;
    }
    return fail(start, "a variable-length number longer than four bytes");
}

bool TrackReader::skip(uint32_t count) {
    if (count > end - position)
        return fail(position,
                    "an event's " + std::to_string(count) + " data bytes run past the end of its track chunk");
    position += count;
    return true;
}

bool TrackReader::readMeta(std::vector<TrackEvent>& events, bool& ended) {
    const size_t start = position - 1;
    uint8_t type = 0;
    uint32_t length = 0;
    if (!byte(type) || !variableLength(length)) return false;
    if (type == kMetaTempo) {
        if (length != 3) return fail(start, "a tempo event of " + std::to_string(length) + " bytes instead of 3");
        if (!skip(length)) return false;
        const uint8_t* data = &bytes[position - 3];
        TrackEvent event{
            TrackEvent::Kind::tempo, tick, {0, 0, 0}, static_cast<uint32_t>(data[0] << 16 | data[1] << 8 | data[2])};
        events.push_back(event);
        return true;
    }
    if (!skip(length)) return false;
    if (type == kMetaEndOfTrack) {
        events.push_back(TrackEvent{TrackEvent::Kind::end, tick, {0, 0, 0}, 0});
        ended = true;
    }
    return true;
}

bool TrackReader::readChannel(uint8_t first, size_t offset, std::vector<TrackEvent>& events) {
    TrackEvent event{TrackEvent::Kind::channel, tick, {0, 0, 0}, 0};
    int dataIndex = 1;
    if (first & 0x80) {
        runningStatus = first;
    } else {
        if (runningStatus == 0) return fail(offset, "running status with no status before it");
        event.message[dataIndex++] = first;
    }
    event.message[0] = runningStatus;
    // Program change and channel pressure carry one data byte, the other channel messages two.
    const int dataBytes = (runningStatus & 0xE0) == 0xC0 ? 1 : 2;
    for (; dataIndex <= dataBytes; ++dataIndex) {
        const size_t at = position;
        if (!byte(event.message[dataIndex])) return false;
        if (event.message[dataIndex] & 0x80)
            return fail(at, "status " + hexByte(event.message[dataIndex]) + " where a data byte belongs");
    }
    if ((event.message[0] & 0xF0) == kNoteOn && event.message[2] == 0) {
        event.message[0] = static_cast<uint8_t>(kNoteOff | (event.message[0] & 0x0F));
        event.message[2] = kDefaultReleaseVelocity;
    }
    events.push_back(event);
    return true;
}

bool TrackReader::read(std::vector<TrackEvent>& events, std::string& error) {
    bool ended = false;
    // Bytes after the end-of-track event belong to no event and are not read.
    while (position < end && !ended) {
        const size_t deltaAt = position;
        uint32_t delta = 0;
        uint8_t first = 0;
        if (!variableLength(delta)) {
            error = message;
            return false;
        }
        if (delta > UINT32_MAX - tick) {
            error = fault(deltaAt, "the track runs past tick 4294967295");
            return false;
        }
        tick += delta;
        const size_t eventAt = position;
        bool read = byte(first);
        if (read && first == kMetaEvent) {
            read = readMeta(events, ended);
        } else if (read && (first == kSysEx || first == kSysExContinuation)) {
            uint32_t length = 0;
            read = variableLength(length) && skip(length);
        } else if (read && first > kSysEx) {
            read = fail(eventAt, "status " + hexByte(first) + ", which a file cannot hold");
        } else if (read) {
            read = readChannel(first, eventAt, events);
        }
        if (!read) {
            error = message;
            return false;
        }
    }
    return true;
}

bool readDivision(uint16_t division, std::string& error) {
    if ((division & 0x8000) == 0) {
        if (division == 0) error = fault(12, "a division of 0 ticks per quarter note");
        return division != 0;
    }
    const int framesPerSecond = -static_cast<int8_t>(division >> 8);
    if (framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30) {
        error = fault(12, "an SMPTE division of " + std::to_string(framesPerSecond) + " frames per second");
        return false;
    }
    if ((division & 0xFF) == 0) {
        error = fault(13, "an SMPTE division of 0 ticks per frame");
        return false;
    }
    return true;
}

}  // namespace

bool parseMidiFile(const std::vector<uint8_t>& bytes, MidiFile& file, std::string& error) {
    const size_t size = bytes.size();
    if (size < kChunkHeaderSize || std::memcmp(bytes.data(), "MThd", 4) != 0) {
        error = fault(0, "not a Standard MIDI File: no MThd chunk");
        return false;
    }
    const uint32_t headerLength = readBig32(&bytes[4]);
    if (headerLength < kHeaderLength || headerLength > size - kChunkHeaderSize) {
        error = fault(4, "a header chunk length of " + std::to_string(headerLength) + " in a file of " +
                             std::to_string(size) + " bytes");
        return false;
    }
    file.format = readBig16(&bytes[8]);
    const int trackCount = readBig16(&bytes[10]);
    file.division = readBig16(&bytes[12]);
    if (file.format > 1) {
        error = fault(8, "format " + std::to_string(file.format) + "; only formats 0 and 1 are played");
        return false;
    }
    if (file.format == 0 && trackCount != 1) {
        error = fault(10, "format 0 with " + std::to_string(trackCount) + " tracks");
        return false;
    }
    if (!readDivision(file.division, error)) return false;

    file.tracks.clear();
    // Chunks of other types are skipped, as the format asks; chunks after the last track are not read.
    size_t position = kChunkHeaderSize + headerLength;
    while (static_cast<int>(file.tracks.size()) < trackCount) {
        if (position == size) {
            error = fault(position, "the file ends after " + std::to_string(file.tracks.size()) + " of " +
                                        std::to_string(trackCount) + " tracks");
            return false;
        }
        if (size - position < kChunkHeaderSize) {
            error = fault(position, "the file ends inside a chunk header");
            return false;
        }
        const uint32_t length = readBig32(&bytes[position + 4]);
        if (length > size - position - kChunkHeaderSize) {
            error = fault(position + 4, "a chunk length of " + std::to_string(length) + " with " +
                                            std::to_string(size - position - kChunkHeaderSize) + " bytes left");
            return false;
        }
        const size_t begin = position + kChunkHeaderSize;
        if (std::memcmp(&bytes[position], "MTrk", 4) == 0) {
            file.tracks.emplace_back();
            if (!TrackReader(bytes, begin, begin + length).read(file.tracks.back(), error)) return false;
        }
        position = begin + length;
    }
    return true;
}
