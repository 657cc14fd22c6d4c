#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// An instrument chunk of any version with the given name and stored parameter bytes.
inline std::vector<uint8_t> buildChunk(int version, const std::string& name, const std::vector<uint8_t>& stored) {
    std::vector<uint8_t> chunk = {'M', 'K', 'Z', 'i'};
    const uint32_t count = 1 + static_cast<uint32_t>(name.size() + stored.size());
    chunk.push_back(static_cast<uint8_t>(version));
    for (int i = 0; i < 3; ++i) chunk.push_back(static_cast<uint8_t>(count >> (8 * i)));
    chunk.push_back(static_cast<uint8_t>(name.size()));
    chunk.insert(chunk.end(), name.begin(), name.end());
    chunk.insert(chunk.end(), stored.begin(), stored.end());
    return chunk;
}

// Stored bytes 0, 1, 2, ... for a version's parameter count.
inline std::vector<uint8_t> countingBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

// A bank file around the given chunks, first chunk for program 127.
inline std::vector<uint8_t> buildBank(const std::vector<std::vector<uint8_t>>& chunks, uint8_t version = 1) {
    std::vector<uint8_t> bank = {'M', 'K', 'Z', 'b', version, 0, 0, 0};
    for (const auto& chunk : chunks) bank.insert(bank.end(), chunk.begin(), chunk.end());
    const uint32_t count = static_cast<uint32_t>(bank.size() - 8);
    for (int i = 0; i < 3; ++i) bank[5 + i] = static_cast<uint8_t>(count >> (8 * i));
    return bank;
}

// The first size bytes in a heap block of exactly that size, so that AddressSanitizer sees any over-read.
inline std::unique_ptr<uint8_t[]> exactCopy(const std::vector<uint8_t>& bytes, size_t size) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    if (size > 0) std::memcpy(copy.get(), bytes.data(), size);
    return copy;
}
