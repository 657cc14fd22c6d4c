#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a host plays from one track of a Standard MIDI File: channel messages, tempo changes and the
// track's end, at absolute ticks. System exclusive and the other meta events are read past.
struct TrackEvent {
    enum class Kind { channel, tempo, end };
    Kind kind;
    uint32_t tick;
    // A channel message with its unused data bytes 0; a note-on of velocity 0 arrives as a note-off.
    uint8_t message[3];
    uint32_t microsecondsPerQuarter;
};

struct MidiFile {
    int format;
    // The header's division word: ticks per quarter note, or with bit 15 set, SMPTE frames per
    // second (negated, in the high byte) and ticks per frame.
    uint16_t division;
    std::vector<std::vector<TrackEvent>> tracks;
};

// Reads a file of format 0 or 1 from its bytes. False with a message that starts with the byte
// offset of the fault when the file is truncated, malformed or of a kind not played here.
bool parseMidiFile(const std::vector<uint8_t>& bytes, MidiFile& file, std::string& error);
