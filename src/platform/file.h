#pragma once

#include <cstdint>
#include <memory>

// The whole content of a file, owned.
struct FileBytes {
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
};

enum class FileRead {
    done,
    // The file does not exist, cannot be opened for reading, or is empty.
    cannotOpen,
    noMemory,
};

// Reads an existing file (shared for reading and writing) in one pass; bytes.size is what was read.
FileRead readWholeFile(const char* path, FileBytes& bytes);

// Status codes of writeWholeFile.
constexpr int32_t kWriteCannotCreate = 1;
constexpr int32_t kWriteFailed = 2;

// Creates or truncates path and writes size bytes; size 0 touches nothing and returns 0.
int32_t writeWholeFile(const uint8_t* buffer, const char* path, uint32_t size);
