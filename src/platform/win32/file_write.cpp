#include <windows.h>

#include "platform/file.h"

int32_t writeWholeFile(const uint8_t* buffer, const char* path, uint32_t size) {
    if (size == 0) return 0;
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kWriteCannotCreate;
    DWORD written = 0;
    const bool wrote = WriteFile(file, buffer, size, &written, nullptr) && written == size;
    CloseHandle(file);
    return wrote ? 0 : kWriteFailed;
}
