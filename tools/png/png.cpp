#include "png/png.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/file_replace.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kStoredBlockLimit = 65535;

const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = crcTable()[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(const std::vector<uint8_t>& data) {
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t big32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32(out.data() + start, out.size() - start));
}

// Each row is a filter byte (0, none) and then red, green, blue per pixel.
std::vector<uint8_t> scanlines(const RgbImage& image) {
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(image.height) * (1 + 3 * static_cast<size_t>(image.width)));
    for (int32_t y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (int32_t x = 0; x < image.width; ++x) {
            uint32_t c = image.pixels[static_cast<size_t>(y) * image.width + x];
            raw.push_back(static_cast<uint8_t>(c >> 16));
            raw.push_back(static_cast<uint8_t>(c >> 8));
            raw.push_back(static_cast<uint8_t>(c));
        }
    }
    return raw;
}

std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t offset = 0;
    do {
        uint32_t length = static_cast<uint32_t>(std::min<size_t>(raw.size() - offset, kStoredBlockLimit));
        bool last = offset + length == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(length));
        z.push_back(static_cast<uint8_t>(length >> 8));
        z.push_back(static_cast<uint8_t>(~length));
        z.push_back(static_cast<uint8_t>(~length >> 8));
        z.insert(z.end(), raw.begin() + offset, raw.begin() + offset + length);
        offset += length;
    } while (offset < raw.size());
    putBig32(z, adler32(raw));
    return z;
}

bool inflateStored(const std::vector<uint8_t>& z, std::vector<uint8_t>& raw) {
    if (z.size() < 6 || (z[0] & 0x0F) != 8 || ((z[0] << 8) | z[1]) % 31 != 0 || (z[1] & 0x20)) return false;
    size_t p = 2;
    bool last = false;
    while (!last) {
        if (p + 5 > z.size()) return false;
        uint8_t header = z[p];
        if ((header >> 1) != 0) return false;
        last = header & 1;
        uint32_t length = z[p + 1] | (z[p + 2] << 8);
        uint32_t inverse = z[p + 3] | (z[p + 4] << 8);
        if ((length ^ 0xFFFF) != inverse) return false;
        p += 5;
        if (p + length > z.size()) return false;
        raw.insert(raw.end(), z.begin() + p, z.begin() + p + length);
        p += length;
    }
    return p + 4 <= z.size() && big32(z.data() + p) == adler32(raw);
}

}  // namespace

std::vector<uint8_t> encodePng(const RgbImage& image) {
    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    putBig32(header, static_cast<uint32_t>(image.width));
    putBig32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter choice, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", storedZlib(scanlines(image)));
    putChunk(out, "IEND", {});
    return out;
}

bool decodePng(const std::vector<uint8_t>& bytes, RgbImage& image) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
    std::vector<uint8_t> z;
    bool haveHeader = false;
    size_t p = 8;
    for (;;) {
        if (p + 12 > bytes.size()) return false;
        uint32_t length = big32(bytes.data() + p);
        if (length > bytes.size() - p - 12) return false;
        const uint8_t* type = bytes.data() + p + 4;
        const uint8_t* data = type + 4;
        if (big32(data + length) != crc32(type, length + 4)) return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0) return false;
            image.width = static_cast<int32_t>(big32(data));
            image.height = static_cast<int32_t>(big32(data + 4));
            haveHeader = image.width > 0 && image.height > 0;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            z.insert(z.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        p += 12 + length;
    }
    std::vector<uint8_t> raw;
    if (!haveHeader || !inflateStored(z, raw)) return false;
    size_t rowBytes = 1 + 3 * static_cast<size_t>(image.width);
    if (raw.size() != rowBytes * image.height) return false;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = raw.data() + y * rowBytes;
        if (row[0] != 0) return false;
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* rgb = row + 1 + 3 * x;
            image.pixels[static_cast<size_t>(y) * image.width + x] = (uint32_t(rgb[0]) << 16) | (rgb[1] << 8) | rgb[2];
        }
    }
    return true;
}

bool writePngFile(const char* path, const RgbImage& image) {
    const std::vector<uint8_t> bytes = encodePng(image);
    return replaceFile(path, {bytes}).empty();
}

bool readPngFile(const char* path, RgbImage& image) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return decodePng(bytes, image);
}
