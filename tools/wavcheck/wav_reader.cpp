/*
 * Loads a whole file into memory and walks its RIFF chunks until a usable data chunk turns up,
 * then splits the interleaved samples into two channels. A format chunk must be accepted first. On
 * failure the error text is set, but the sample rate may already have been overwritten.
 */
#include "wav_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr uint16_t kFormatIeeeFloat = 3;

// Builds the little-endian value byte by byte, whatever the host's order. The cast keeps the top
// byte from being shifted into the sign bit of an int.
uint32_t read32(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t read16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

bool readStereoWav(const std::string& path, StereoWav& wav, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file || bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = path + ": not a WAV file";
        return false;
    }
    bool formatSeen = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = read32(&bytes[at + 4]);
        const uint8_t* body = &bytes[at + 8];
        // The loop condition ensures at + 8 fits, so this subtraction cannot wrap.
        if (size > bytes.size() - at - 8) break;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            formatSeen = read16(body) == kFormatIeeeFloat && read16(body + 2) == 2 && read16(body + 14) == 32;
            wav.sampleRate = static_cast<int>(read32(body + 4));
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && formatSeen) {
            // A frame is two 4-byte floats; a 20-byte body yields 2 frames and the remainder is
            // dropped.
            const size_t frames = size / 8;
            wav.left.resize(frames);
            wav.right.resize(frames);
            for (size_t i = 0; i < frames; ++i) {
                std::memcpy(&wav.left[i], body + i * 8, 4);
                std::memcpy(&wav.right[i], body + i * 8 + 4, 4);
            }
            return true;
        }
        // Chunk bodies are padded to even length, so a size of 5 advances by 14, header included.
        at += 8 + size + (size & 1);
    }
    error = path + ": no 2-channel 32-bit float data";
    return false;
}
