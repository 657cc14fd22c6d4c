#pragma once

// How a host's stream hands out a state, for the VST3 and CLAP state fuzz targets. The input's first
// byte holds in its low three bits how many pattern bytes follow it; the rest is the state. The stream
// answers its reads from the pattern in turn, over and over, so that the front's reading meets short
// reads, early ends, failures and lying counts. With no pattern every read takes what it asks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

class StreamReads {
public:
    enum class Kind { bytes, end, failure, overstated };
    struct Read {
        Kind kind;
        // The bytes copied into the reader's buffer, at most what it asked and what is left.
        size_t size;
    };

    StreamReads(const uint8_t* data, size_t size) {
        const size_t count = size == 0 ? 0 : std::min<size_t>(data[0] & 7, size - 1);
        pattern = data + (size == 0 ? 0 : 1);
        patternSize = count;
        state = pattern + count;
        stateSize = size - (size == 0 ? 0 : 1 + count);
    }

    const uint8_t* stateBytes() const { return state; }
    size_t stateLength() const { return stateSize; }
    // What the readers have been handed since the last restart.
    size_t delivered() const { return position; }
    // Whether a read since the last restart failed or overstated its count.
    bool faulted() const { return fault; }
    // Back to the state's start and the pattern's first read, for the next front to read the same way.
    void restart() {
        position = 0;
        turn = 0;
        fault = false;
    }

    // Answers a read of up to requested bytes into buffer. A pattern byte of 0 reads nothing (a host's
    // end of stream), 0xFF fails, 0xFE copies what it may but claims one byte more than was asked;
    // any other byte b reads b * b bytes.
    Read read(void* buffer, size_t requested) {
        const size_t left = stateSize - position;
        Kind kind = Kind::bytes;
        size_t wanted = requested;
        if (patternSize > 0) {
            const uint8_t code = pattern[turn++ % patternSize];
            if (code == 0) kind = Kind::end;
            else if (code == 0xFF) kind = Kind::failure;
            else if (code == 0xFE) kind = Kind::overstated;
            else wanted = static_cast<size_t>(code) * code;
        }
        fault = fault || kind == Kind::failure || kind == Kind::overstated;
        if (kind == Kind::end || kind == Kind::failure) return {kind, 0};
        const size_t size = std::min({wanted, requested, left});
        if (size > 0) std::memcpy(buffer, state + position, size);
        position += size;
        if (kind == Kind::bytes && size == 0) kind = Kind::end;
        return {kind, size};
    }

private:
    const uint8_t* pattern;
    size_t patternSize;
    const uint8_t* state;
    size_t stateSize;
    size_t position = 0;
    size_t turn = 0;
    bool fault = false;
};
