// Runs the LV2 plug-in on arbitrary port values (NaN, infinities, huge and negative ones among them) and
// arbitrary atom sequences: MIDI events of any size and frame, editor chunks and atoms of other types. Every
// output sample must be finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "lv2_fuzz_host.h"

namespace {

// Takes bytes from the front of the input; zeros once it is used up.
struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    float number() {
        constexpr float kInfinity = std::numeric_limits<float>::infinity();
        static const float kEdges[] = {std::numeric_limits<float>::quiet_NaN(),
                                       kInfinity,
                                       -kInfinity,
                                       1e30f,
                                       -1e30f,
                                       -1,
                                       0,
                                       0.5f,
                                       1,
                                       127,
                                       255,
                                       1e-30f};
        const uint8_t pick = byte();
        if (pick < 128) return kEdges[pick % (sizeof kEdges / sizeof kEdges[0])];
        uint8_t raw[4] = {byte(), byte(), byte(), byte()};
        float value;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One instance for all inputs, brought back to its first session, controls and notes before each, so
    // that most of what an input leaves is gone before the next.
    static Lv2FuzzHost host;
    static const std::vector<uint8_t> first = host.saved();
    host.restart(first);
    Input input{data, size};
    const uint32_t midiType = host.map(LV2_MIDI_EVENT_URI);
    const uint32_t chunkType = host.map(LV2_ATOM_CHUNK_URI);
    const uint32_t otherType = host.map("http://lv2plug.in/ns/ext/atom#Float");
    for (int block = 0; block < 2 && input.size > 0; ++block) {
        const uint32_t frames = input.byte() * 2u;
        for (int changes = input.byte() % 8; changes > 0; --changes) {
            const uint8_t port = input.byte();
            const uint32_t index = port % (kClipOutputPort + 1);
            if (index <= kProgramPort || index == kClipOutputPort) host.control(index) = input.number();
        }
        for (int events = input.byte() % 64; events > 0 && input.size > 0; --events) {
            const uint8_t kind = input.byte();
            const int64_t frame = kind & 8 ? -1 : static_cast<int64_t>(input.byte()) * 4;
            const uint32_t eventSize = kind & 16 ? input.byte() : 3;
            uint8_t body[256] = {};
            for (uint32_t i = 0; i < eventSize; ++i) body[i] = input.byte();
            const uint32_t type = kind % 3 == 0 ? midiType : kind % 3 == 1 ? chunkType : otherType;
            host.addEvent(frame, type, body, eventSize);
        }
        if (!host.run(frames)) std::abort();
    }
    return 0;
}
