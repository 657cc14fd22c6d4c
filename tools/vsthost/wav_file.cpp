#include "wav_file.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr uint16_t kFormatIeeeFloat = 3;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBitsPerSample = 32;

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

bool writeFloatWav(const std::string& path, const std::vector<float>& interleaved, int sampleRate) {
    const uint32_t dataSize = static_cast<uint32_t>(interleaved.size() * sizeof(float));
    const uint16_t blockAlign = kChannels * kBitsPerSample / 8;
    std::vector<uint8_t> header;
    putTag(header, "RIFF");
    put32(header, 4 + 8 + 16 + 8 + 4 + 8 + dataSize);
    putTag(header, "WAVE");
    putTag(header, "fmt ");
    put32(header, 16);
    put16(header, kFormatIeeeFloat);
    put16(header, kChannels);
    put32(header, static_cast<uint32_t>(sampleRate));
    put32(header, static_cast<uint32_t>(sampleRate) * blockAlign);
    put16(header, blockAlign);
    put16(header, kBitsPerSample);
    // Readers of float files expect the frame count in a fact chunk.
    putTag(header, "fact");
    put32(header, 4);
    put32(header, static_cast<uint32_t>(interleaved.size() / kChannels));
    putTag(header, "data");
    put32(header, dataSize);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // The samples are written in the host's byte order, which is little-endian on every target.
    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
                   std::fwrite(interleaved.data(), sizeof(float), interleaved.size(), file) == interleaved.size();
    written = std::fclose(file) == 0 && written;
    return written;
}
