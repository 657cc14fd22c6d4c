/*
 * Reads a file into one buffer sized from its status, and closes the descriptor on success and
 * failure alike.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#include "platform/file.h"

namespace {

// Reads up to size bytes, continuing after partial reads; returns how many arrived.
uint32_t readFully(int descriptor, uint8_t* data, uint32_t size) {
    uint32_t done = 0;
    while (done < size) {
        const ssize_t got = read(descriptor, data + done, size - done);
        // End of file and a read error both stop here; the bytes that arrived before are kept.
        if (got <= 0) break;
        done += static_cast<uint32_t>(got);
    }
    return done;
}

FileRead readOpenFile(int descriptor, FileBytes& bytes) {
    struct stat status;
    if (fstat(descriptor, &status) != 0 || status.st_size <= 0) return FileRead::cannotOpen;
    // Sizes are held in 32 bits, so a larger file is reported like one that memory cannot hold.
    if (static_cast<uint64_t>(status.st_size) > UINT32_MAX) return FileRead::noMemory;
    const uint32_t size = static_cast<uint32_t>(status.st_size);
    bytes.data.reset(new (std::nothrow) uint8_t[size]);
    if (!bytes.data) return FileRead::noMemory;
    // The file may have shrunk since fstat, so the size recorded is what arrived.
    bytes.size = readFully(descriptor, bytes.data.get(), size);
    return bytes.size == 0 ? FileRead::cannotOpen : FileRead::done;
}

}  // namespace

FileRead readWholeFile(const char* path, FileBytes& bytes) {
    bytes = FileBytes{};
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return FileRead::cannotOpen;
    const FileRead result = readOpenFile(descriptor, bytes);
    close(descriptor);
    // Drops a buffer that was allocated but received nothing.
    if (result != FileRead::done) bytes = FileBytes{};
    return result;
}
