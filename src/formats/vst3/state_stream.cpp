#include "formats/vst3/state_stream.h"

namespace {
// Far beyond a session state, so that a stream without end cannot exhaust memory.
constexpr size_t kLargestState = 16u << 20;
constexpr int32_t kChunk = 64 * 1024;
}  // namespace

bool readWholeStream(vst3::IBStream* stream, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (stream == nullptr) return false;
    // Read into a buffer of its own, so that a host handing out a byte at a time costs a byte at a time.
    std::vector<uint8_t> chunk(kChunk);
    for (;;) {
        int32_t got = 0;
        const vst3::tresult result = stream->read(chunk.data(), kChunk, &got);
        if (got < 0 || got > kChunk) got = 0;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
        // Hosts end their streams either way: with nothing read, or with a result other than success.
        if (result != vst3::kResultOk || got == 0) return true;
        if (bytes.size() > kLargestState) return false;
    }
}

bool writeWholeStream(vst3::IBStream* stream, const std::vector<uint8_t>& bytes) {
    if (stream == nullptr) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t left = bytes.size() - done;
        int32_t written = 0;
        const int32_t size = static_cast<int32_t>(left < static_cast<size_t>(kChunk) ? left : kChunk);
        if (stream->write(const_cast<uint8_t*>(bytes.data() + done), size, &written) != vst3::kResultOk ||
            written <= 0 || written > size)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}
