#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

// Replaces the file at path with the pieces' bytes, whole or not at all: they go to a new file of a unique
// name in path's folder, which is flushed to the disk and then renamed over path. On failure path is as it
// was, the new file is gone, and the answer says why; an empty answer means done.
std::string replaceFile(const char* path, std::initializer_list<std::span<const uint8_t>> pieces);

inline std::span<const uint8_t> bytesOf(const void* data, size_t size) {
    return {static_cast<const uint8_t*>(data), size};
}
