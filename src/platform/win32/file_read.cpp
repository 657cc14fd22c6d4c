#include <windows.h>

#include <new>

#include "platform/file.h"

namespace {

FileRead readOpenFile(HANDLE file, FileBytes& bytes) {
    const DWORD size = GetFileSize(file, nullptr);
    if (size == 0 || size == INVALID_FILE_SIZE) return FileRead::cannotOpen;
    bytes.data.reset(new (std::nothrow) uint8_t[size]);
    if (!bytes.data) return FileRead::noMemory;
    DWORD got = 0;
    if (!ReadFile(file, bytes.data.get(), size, &got, nullptr)) got = 0;
    bytes.size = got;
    return got == 0 ? FileRead::cannotOpen : FileRead::done;
}

}  // namespace

FileRead readWholeFile(const char* path, FileBytes& bytes) {
    bytes = FileBytes{};
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileRead::cannotOpen;
    const FileRead result = readOpenFile(file, bytes);
    CloseHandle(file);
    if (result != FileRead::done) bytes = FileBytes{};
    return result;
}
