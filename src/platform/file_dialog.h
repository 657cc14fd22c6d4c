#pragma once

#include <cstdint>

// Room for a chosen path, terminator included.
constexpr uint32_t kDialogPathCapacity = 512;

// Asks the user for a file; both choosers return false when cancelled or failed.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Writes an existing file's path into path (kDialogPathCapacity bytes); pattern is like "*.mkzi".
    virtual bool chooseOpenPath(void* ownerWindow, const char* title, const char* filterName, const char* pattern,
                                char* path) = 0;
    virtual bool chooseSavePath(void* ownerWindow, const char* title, const char* filterName, const char* pattern,
                                char* path) = 0;
};
