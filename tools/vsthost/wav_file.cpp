#include "wav_file.h"

#include <cstdint>

#include "platform/file_replace.h"

namespace {

constexpr uint16_t kFormatIeeeFloat = 3;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 32;
constexpr uint32_t kFormatSize = 18;

void put16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(value & 0xFF);
    bytes.push_back(value >> 8);
}

void put32(std::vector<uint8_t>& bytes, uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

void putTag(std::vector<uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

}  // namespace

std::string writeFloatWav(const std::string& path, const std::vector<float>& interleaved, int sampleRate) {
    const uint32_t dataSize = static_cast<uint32_t>(interleaved.size() * sizeof(float));
    const uint16_t blockAlign = kChannels * kBitsPerSample / 8;
    std::vector<uint8_t> header;
    putTag(header, "RIFF");
    put32(header, 4 + 8 + kFormatSize + 8 + 4 + 8 + dataSize);
    putTag(header, "WAVE");
    // A format other than integer PCM carries the size of its extension, here none.
    putTag(header, "fmt ");
    put32(header, kFormatSize);
    put16(header, kFormatIeeeFloat);
    put16(header, kChannels);
    put32(header, static_cast<uint32_t>(sampleRate));
    put32(header, static_cast<uint32_t>(sampleRate) * blockAlign);
    put16(header, blockAlign);
    put16(header, kBitsPerSample);
    put16(header, 0);
    // Readers of float files expect the frame count in a fact chunk.
    putTag(header, "fact");
    put32(header, 4);
    put32(header, static_cast<uint32_t>(interleaved.size() / kChannels));
    putTag(header, "data");
    put32(header, dataSize);
    // The samples are written in the host's byte order, which is little-endian on every target.
    return replaceFile(path.c_str(), {header, bytesOf(interleaved.data(), interleaved.size() * sizeof(float))});
}
