/*
 * Assembles Standard MIDI Files in memory and checks how they are parsed and how their events are
 * placed on audio frames. Small builders nest: a delta time and its bytes make an event, events
 * joined with + make a track body, and smf() wraps the bodies in chunks behind a header. Parser
 * tests look at the resulting tracks, while timeline tests hand the parsed file on to
 * placeOnFrames and compare frame numbers. The refusal test compares byte offsets in error texts,
 * so its expected numbers depend on the exact sizes these builders produce.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "midi_file.h"
#include "midi_timeline.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Track data starts here in a file built by smf(): 14 header bytes, then the chunk's own 8.
constexpr size_t kFirstTrackData = 22;

// The left operand is taken by value and extended, so a chain of + builds a new sequence and
// leaves named pieces such as a shared track unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Most significant byte first, the order the file format uses for its numbers.
Bytes big32(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

Bytes big16(uint16_t value) { return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}; }

// The length field counts the body only, not the 8 bytes of type and length. The type must have at
// least four characters, since exactly four are copied.
Bytes chunk(const char* type, const Bytes& body) {
    return Bytes(type, type + 4) + big32(static_cast<uint32_t>(body.size())) + body;
}

// The body is 6 bytes, which puts the format at byte 8 of the file, the track count at 10 and the
// division at 12. The refusal test names these offsets.
Bytes header(uint16_t format, uint16_t tracks, uint16_t division) {
    return chunk("MThd", big16(format) + big16(tracks) + big16(division));
}

// The track count comes from the list, so it matches the chunks that follow. Tests that need a
// mismatch cut the finished bytes short, and those that need foreign chunks call header() and
// chunk() themselves.
Bytes smf(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks) {
    Bytes file = header(format, static_cast<uint16_t>(tracks.size()), division);
    for (const Bytes& track : tracks) file = file + chunk("MTrk", track);
    return file;
}

// A delta time as a variable-length number: seven bits a byte, the top bit set on all but the last.
Bytes delta(uint32_t ticks) {
    // Built from the low end: the last byte comes first, then higher groups go in front with the
    // top bit set. 480 leaves 0x60 here and 3 for the loop, giving 0x83 0x60. Zero still yields
    // one byte.
    Bytes bytes = {static_cast<uint8_t>(ticks & 0x7F)};
    for (ticks >>= 7; ticks != 0; ticks >>= 7) bytes.insert(bytes.begin(), static_cast<uint8_t>(0x80 | (ticks & 0x7F)));
    return bytes;
}

// The delta matters: it moves the end of the track past the last event, which the tests of the end
// tick and end frame rely on.
Bytes endOfTrack(uint32_t ticks = 0) { return delta(ticks) + Bytes{0xFF, 0x2F, 0x00}; }

// The tempo takes three bytes, so only the low 24 bits of the value are kept. 500000 is 0x07A120
// and is written 07 A1 20.
Bytes tempo(uint32_t ticks, uint32_t microseconds) {
    return delta(ticks) + Bytes{0xFF,
                                0x51,
                                0x03,
                                static_cast<uint8_t>(microseconds >> 16),
                                static_cast<uint8_t>(microseconds >> 8),
                                static_cast<uint8_t>(microseconds)};
}

Bytes message(uint32_t ticks, const Bytes& bytes) { return delta(ticks) + bytes; }

// A plain copy of a channel event that can be compared and printed. Events with one data byte are
// expected to hold 0 in the last place.
struct Message {
    uint32_t tick;
    uint8_t bytes[3];
    bool operator==(const Message& other) const {
        return tick == other.tick && bytes[0] == other.bytes[0] && bytes[1] == other.bytes[1] &&
               bytes[2] == other.bytes[2];
    }
};

// GoogleTest prints mismatches through this operator. The bytes are cast to int because a uint8_t
// would be streamed as a character.
std::ostream& operator<<(std::ostream& out, const Message& message) {
    return out << "tick " << message.tick << ": " << int(message.bytes[0]) << " " << int(message.bytes[1]) << " "
               << int(message.bytes[2]);
}

// Leaves out the other kinds, such as the end event, so that expected lists need only the channel
// messages.
std::vector<Message> channelMessages(const std::vector<TrackEvent>& track) {
    std::vector<Message> messages;
    for (const TrackEvent& event : track)
        if (event.kind == TrackEvent::Kind::channel)
            messages.push_back({event.tick, {event.message[0], event.message[1], event.message[2]}});
    return messages;
}

// EXPECT is used because ASSERT cannot stand in a function that returns a value. After a failed
// parse the test therefore goes on, and callers that index the tracks may check their number
// first.
MidiFile parsed(const Bytes& bytes) {
    MidiFile file;
    std::string error;
    EXPECT_TRUE(parseMidiFile(bytes, file, error)) << error;
    return file;
}

std::vector<int64_t> framesOf(const MidiTimeline& timeline) {
    std::vector<int64_t> frames;
    for (const TimedMessage& message : timeline.messages) frames.push_back(message.frame);
    return frames;
}

TEST(MidiFile, RunningStatusNoteOffsAndSkippedEvents) {
    const Bytes track = Bytes{0x00, 0x91, 60, 100} +
                        // Running status, also across a text event and a system exclusive message.
                        Bytes{0x10, 64, 90} + Bytes{0x00, 0xFF, 0x01, 0x02, 'h', 'i'} + Bytes{0x08, 67, 80} +
                        Bytes{0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7} + Bytes{0x00, 0xF7, 0x01, 0xF7} +
                        // Velocity 0 is a note-off, with or without running status.
                        Bytes{0x20, 60, 0} + Bytes{0x00, 0x9F, 64, 0} +
                        // One data byte for a program change, also under running status.
                        Bytes{0x00, 0xC2, 5} + Bytes{0x01, 6} + Bytes{0x00, 0xE1, 0x00, 0x40} + endOfTrack(3);
    // The deltas add up as 0, 16, 16, 24, 24, 24, 56, 56, 56, 57, 57 and 60. Skipped events must
    // still add their delta and must not disturb the running status: the note 60 release after the
    // system exclusive bytes still belongs to status 0x91.
    const MidiFile file = parsed(smf(0, 96, {track}));
    ASSERT_EQ(file.tracks.size(), 1u);
    // A note-on with velocity 0 is expected as a true note-off on the same channel, 0x91 becoming
    // 0x81, with release velocity 64 in place of the 0.
    const std::vector<Message> expected = {{0, {0x91, 60, 100}}, {16, {0x91, 64, 90}}, {24, {0x91, 67, 80}},
                                           {56, {0x81, 60, 64}}, {56, {0x8F, 64, 64}}, {56, {0xC2, 5, 0}},
                                           {57, {0xC2, 6, 0}},   {57, {0xE1, 0, 0x40}}};
    EXPECT_EQ(channelMessages(file.tracks[0]), expected);
    EXPECT_EQ(file.tracks[0].back().kind, TrackEvent::Kind::end);
    EXPECT_EQ(file.tracks[0].back().tick, 60u);
}

TEST(MidiFile, VariableLengthDeltasUpToFourBytes) {
    struct Case {
        Bytes delta;
        uint32_t ticks;
    };
    // Each byte adds its low seven bits below those already read: 0xC0 0x00 is 0x40 shifted left
    // by 7, or 0x2000. The last row is the largest value four bytes can hold.
    const Case cases[] = {
        {{0x00}, 0},
        {{0x7F}, 0x7F},
        {{0x81, 0x00}, 0x80},
        {{0xC0, 0x00}, 0x2000},
        {{0xFF, 0x7F}, 0x3FFF},
        {{0x81, 0x80, 0x00}, 0x4000},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF},
    };
    for (const Case& c : cases) {
        // The delta bytes are given literally and do not come from delta(), so a mistake in that
        // builder could not hide one in the parser.
        const MidiFile file = parsed(smf(0, 96, {c.delta + Bytes{0x90, 60, 1} + endOfTrack()}));
        // Must stop the test on failure, because the next line indexes the first track.
        ASSERT_EQ(file.tracks.size(), 1u);
        EXPECT_EQ(file.tracks[0][0].tick, c.ticks) << "delta of " << c.delta.size() << " bytes";
    }
}

TEST(MidiFile, AlienChunksAndBytesAfterTheEndAreSkipped) {
    // The header promises two tracks, so the XFIH chunk must not count as one. The stray 0x55 0x99
    // lies inside the first track's chunk length, so the parser has to step over it to find the
    // next chunk.
    const Bytes file = header(1, 2, 96) + chunk("XFIH", {1, 2, 3}) +
                       chunk("MTrk", Bytes{0x00, 0x90, 60, 1} + endOfTrack() + Bytes{0x55, 0x99}) +
                       chunk("MTrk", Bytes{0x05, 0x80, 60, 0});
    const MidiFile midi = parsed(file);
    ASSERT_EQ(midi.tracks.size(), 2u);
    EXPECT_EQ(channelMessages(midi.tracks[0]), (std::vector<Message>{{0, {0x90, 60, 1}}}));
    // A track may end at the end of its chunk without an end-of-track event.
    EXPECT_EQ(channelMessages(midi.tracks[1]), (std::vector<Message>{{5, {0x80, 60, 0}}}));
}

TEST(MidiTimeline, TracksMergeInTimeWithTheTempoMapOfTrackZero) {
    // 480 ticks per quarter: 120 bpm for the first quarter, then 150 bpm, then 100 bpm from tick 960.
    const Bytes tempos = tempo(0, 500000) + tempo(480, 400000) + tempo(480, 600000) + endOfTrack();
    const Bytes first = message(0, {0x90, 60, 100}) + message(960, {0x80, 60, 0}) + endOfTrack();
    // Deltas count from the previous event of the same track, so these events lie at ticks 0, 240,
    // 1100 and 1227.
    const Bytes second =
        message(0, {0x90, 64, 100}) + message(240, {0x80, 64, 0}) + message(860, {0x90, 67, 100}) + endOfTrack(127);
    const MidiTimeline timeline = placeOnFrames(parsed(smf(1, 480, {tempos, first, second})), 44100);
    // At 44100 Hz a tick lasts 45.9375 frames at 120 bpm, 36.75 at 150 bpm and 55.125 at 100 bpm.
    // Tick 240: 11025; tick 960: 22050 + 17640 = 39690; tick 1100: 39690 + 140 * 55.125 = 47407.5,
    // halfway, so 47408; tick 1227: 39690 + 267 * 55.125 = 54408.375, so 54408.
    EXPECT_EQ(framesOf(timeline), (std::vector<int64_t>{0, 0, 11025, 39690, 47408}));
    // Equal times keep the track order: track 1's note before track 2's.
    EXPECT_EQ(timeline.messages[0].message[1], 60);
    EXPECT_EQ(timeline.messages[1].message[1], 64);
    // The end is that of the longest track, tick 1227 of the second one, and not the last message
    // at tick 1100.
    EXPECT_EQ(timeline.endFrame, 54408);
}

TEST(MidiTimeline, FramesRoundToTheNearestHalvesUp) {
    struct Case {
        uint16_t division;
        uint32_t microsecondsPerQuarter;
        uint32_t rate;
        uint8_t tick;
        int64_t frame;
    };
    // The exact position is tick * tempo * rate / (division * 1000000). For the last row that is
    // 100 * 999999 * 48000 / 7000000 = 685713.6, which rounds to 685714.
    const Case cases[] = {
        {1, 500000, 1, 1, 1},             // 0.5 frames
        {1, 500000, 1, 3, 2},             // 1.5
        {3, 1000000, 1, 1, 0},            // 0.333
        {3, 1000000, 1, 2, 1},            // 0.667
        {96, 500000, 44100, 1, 230},      // 229.6875
        {96, 500000, 44100, 127, 29170},  // 29170.03
        {7, 999999, 48000, 100, 685714},  // 685713.6
    };
    for (const Case& c : cases) {
        const Bytes track = tempo(0, c.microsecondsPerQuarter) + message(c.tick, {0x90, 60, 1});
        const MidiTimeline timeline = placeOnFrames(parsed(smf(0, c.division, {track})), c.rate);
        EXPECT_EQ(framesOf(timeline), std::vector<int64_t>{c.frame})
            << "division " << c.division << ", tempo " << c.microsecondsPerQuarter << ", tick " << int(c.tick);
    }
}

TEST(MidiTimeline, ManyTempoChangesDoNotDrift) {
    // 1000 changes a tick apart, each to 333333 microseconds, at 480 ticks per quarter: the note at
    // tick 1000 lies at 333333000 / 480 microseconds, 30624.97 frames at 44100 Hz.
    Bytes track;
    // The first change sits at tick 0 and the last at tick 999. One tick lasts 30.62497 frames, so
    // rounding at each change would add up to 31000 instead of 30625.
    for (int i = 0; i < 1000; ++i) track = track + tempo(i == 0 ? 0 : 1, 333333);
    track = track + message(1, {0x90, 60, 1}) + endOfTrack();
    EXPECT_EQ(framesOf(placeOnFrames(parsed(smf(0, 480, {track})), 44100)), std::vector<int64_t>{30625});
}

TEST(MidiTimeline, SmpteDivisionsIgnoreTempo) {
    // The tempo event is there to be ignored. The division's high byte is the negated frame rate
    // and its low byte the ticks per frame: 0xE7 is -25 with 0x28 = 40, and 0xE3 is -29, the code
    // for drop-frame 30, with 0x64 = 100. The second message lies 30 ticks after the first, at
    // tick 1030.
    const Bytes track = tempo(0, 100000) + message(1000, {0x90, 60, 1}) + message(30, {0x80, 60, 0});
    // 25 frames per second of 40 ticks: 1000 ticks a second.
    EXPECT_EQ(framesOf(placeOnFrames(parsed(smf(0, 0xE728, {track})), 48000)), (std::vector<int64_t>{48000, 49440}));
    // Drop-frame 30 runs at 30000 / 1001 frames a second; at 100 ticks a frame, tick 1030 lies at
    // 1030 * 1001 / 3000000 s, 16496.48 frames.
    EXPECT_EQ(framesOf(placeOnFrames(parsed(smf(0, 0xE364, {track})), 48000)), (std::vector<int64_t>{16016, 16496}));
}

TEST(MidiFile, MalformedFilesAreRefusedAtTheirOffset) {
    // Note and end event take 4 bytes each, so a track chunk is 16 bytes long. In the two-track
    // file the second chunk thus starts at byte 30, its length field at 34 and its data at 38.
    const Bytes note = {0x00, 0x90, 60, 100};
    const Bytes track = note + endOfTrack();
    const Bytes good = smf(1, 96, {track, track});
    // Sixteen of the longest deltas reach tick 4294967280.
    Bytes longTrack;
    // Each message takes 7 bytes, 112 in all, so the event added in the last case starts at byte
    // 22 + 112 = 134. Its delta of 16 reaches 4294967296, one more than 32 bits can hold.
    for (int i = 0; i < 16; ++i) longTrack = longTrack + message(0x0FFFFFFF, {0x90, 60, 100});
    struct Case {
        const char* name;
        Bytes file;
        std::string error;
    };
    // Offsets point at the field or byte at fault, or at the place where bytes ran out. In
    // "running status first" the delta is at byte 22 and the data byte lacking a status at 23. In
    // "number cut by the chunk" the note fills bytes 22 to 25 and the unfinished number byte 26,
    // so reading fails at 27.
    const Case cases[] = {
        {"empty", {}, "byte 0: not a Standard MIDI File"},
        {"other magic", Bytes{'R', 'I', 'F', 'F'} + Bytes(good.begin() + 4, good.end()),
         "byte 0: not a Standard MIDI File"},
        {"short header", chunk("MThd", {0, 0, 0, 1, 0}) + chunk("MTrk", track), "byte 4: a header chunk length of 5"},
        {"header past the end", Bytes(good.begin(), good.begin() + 12),
         "byte 4: a header chunk length of 6 in a file of 12"},
        {"format 2", smf(2, 96, {track}), "byte 8: format 2"},
        {"format 0 with two tracks", smf(0, 96, {track, track}), "byte 10: format 0 with 2 tracks"},
        {"division 0", smf(1, 0, {track}), "byte 12: a division of 0 ticks"},
        {"SMPTE 23 frames", smf(1, 0xE908, {track}), "byte 12: an SMPTE division of 23 frames"},
        {"SMPTE 0 ticks", smf(1, 0xE700, {track}), "byte 13: an SMPTE division of 0 ticks"},
        {"chunk length past the end", Bytes(good.begin(), good.end() - 1),
         "byte 34: a chunk length of 8 with 7 bytes left"},
        {"missing track", Bytes(good.begin(), good.begin() + 30), "byte 30: the file ends after 1 of 2 tracks"},
        {"cut chunk header", Bytes(good.begin(), good.begin() + 33), "byte 30: the file ends inside a chunk header"},
        {"running status first", smf(0, 96, {Bytes{0x00, 60, 100} + endOfTrack()}),
         "byte 23: running status with no status before it"},
        {"running status in the next track", smf(1, 96, {track, Bytes{0x00, 62, 100}}),
         "byte 39: running status with no status before it"},
        {"five-byte number", smf(0, 96, {Bytes{0x81, 0x80, 0x80, 0x80, 0x00} + note}),
         "byte 22: a variable-length number longer than four bytes"},
        {"number cut by the chunk", smf(0, 96, {note + Bytes{0x81}}),
         "byte 27: an event runs past the end of its track chunk"},
        {"message cut by the chunk", smf(0, 96, {Bytes{0x00, 0x90, 60}}), "byte 25: an event runs past the end"},
        {"meta data past the chunk", smf(0, 96, {Bytes{0x00, 0xFF, 0x01, 0x05, 'a'}}),
         "byte 26: an event's 5 data bytes run past the end of its track chunk"},
        {"system exclusive past the chunk", smf(0, 96, {Bytes{0x00, 0xF0, 0x81, 0x00, 0x7E}}),
         "byte 26: an event's 128 data bytes run past"},
        {"status a file cannot hold", smf(0, 96, {note + Bytes{0x00, 0xF8}}),
         "byte 27: status 0xF8, which a file cannot hold"},
        {"status for data", smf(0, 96, {Bytes{0x00, 0x90, 60, 0x80} + endOfTrack()}),
         "byte 25: status 0x80 where a data byte belongs"},
        {"tempo of 2 bytes", smf(0, 96, {Bytes{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1} + endOfTrack()}),
         "byte 23: a tempo event of 2 bytes instead of 3"},
        {"past 2^32 ticks", smf(0, 96, {longTrack + message(16, {0x80, 60, 0})}),
         "byte 134: the track runs past tick 4294967295"},
    };
    for (const Case& c : cases) {
        MidiFile file;
        std::string error;
        EXPECT_FALSE(parseMidiFile(c.file, file, error)) << c.name;
        // Only the beginning is compared, so a row may give a shortened text; the offset comes
        // first and is therefore checked in every row.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
    }
}

}  // namespace
