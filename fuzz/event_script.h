#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The event fuzzer's input: a list of host calls, each an opcode byte (taken modulo kScriptOpCount)
// followed by fixed-size little-endian operands. The corpus generator writes seeds in the same form.
enum ScriptOp : uint8_t {
    kScriptBlock,       // uint16 frames (modulo kScriptMaxFrames + 1), uint8 mode (bit 0: replacing)
    kScriptEvents,      // uint8 count (kScriptNullEvents: no list at all), then count ScriptEvents
    kScriptSampleRate,  // float rate
    kScriptParameter,   // int8 index, float value
    kScriptProgram,     // int16 program
    kScriptOpCount
};

constexpr uint32_t kScriptMaxFrames = 8192;
constexpr uint8_t kScriptNullEvents = 255;

struct ScriptEvent {
    uint8_t type;  // odd: a MIDI event; even: an event of another type
    int32_t deltaFrames;
    uint8_t midiData[4];
};

class ScriptReader {
public:
    ScriptReader(const uint8_t* bytes, size_t count) : data(bytes), size(count) {}

    template <typename T>
    bool take(T& value) {
        if (size - position < sizeof(T)) return false;
        std::memcpy(&value, data + position, sizeof(T));
        position += sizeof(T);
        return true;
    }

    bool take(ScriptEvent& event) { return take(event.type) && take(event.deltaFrames) && take(event.midiData); }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

class ScriptWriter {
public:
    void block(uint16_t frames, bool replacing) {
        put(static_cast<uint8_t>(kScriptBlock));
        put(frames);
        put(static_cast<uint8_t>(replacing ? 1 : 0));
    }
    void events(const std::vector<ScriptEvent>& list) {
        put(static_cast<uint8_t>(kScriptEvents));
        put(static_cast<uint8_t>(list.size()));
        for (const ScriptEvent& event : list) {
            put(event.type);
            put(event.deltaFrames);
            put(event.midiData);
        }
    }
    void sampleRate(float rate) {
        put(static_cast<uint8_t>(kScriptSampleRate));
        put(rate);
    }
    void parameter(int8_t index, float value) {
        put(static_cast<uint8_t>(kScriptParameter));
        put(index);
        put(value);
    }
    void program(int16_t number) {
        put(static_cast<uint8_t>(kScriptProgram));
        put(number);
    }
    const std::vector<uint8_t>& bytes() const { return written; }

private:
    template <typename T>
    void put(const T& value) {
        const auto* raw = reinterpret_cast<const uint8_t*>(&value);
        written.insert(written.end(), raw, raw + sizeof(T));
    }

    std::vector<uint8_t> written;
};
