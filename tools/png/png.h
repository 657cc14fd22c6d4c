#pragma once

#include <cstdint>
#include <vector>

// A small PNG codec for the tests' golden images: 8-bit RGB written as stored (uncompressed)
// deflate blocks, and read back only in that same form.

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
};

std::vector<uint8_t> encodePng(const RgbImage& image);
// False for anything this codec did not write: other colour types, compressed blocks, bad checksums.
bool decodePng(const std::vector<uint8_t>& bytes, RgbImage& image);

bool writePngFile(const char* path, const RgbImage& image);
bool readPngFile(const char* path, RgbImage& image);
