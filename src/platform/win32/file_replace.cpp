#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/file_replace.h"

namespace {

std::string folderOf(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) return ".";
    return path.substr(0, separator + 1);
}

std::string reasonOf(DWORD error) {
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? "error " + std::to_string(error) : reason;
}

bool writeAll(HANDLE file, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

}  // namespace

std::string replaceFile(const char* path, std::initializer_list<std::span<const uint8_t>> pieces) {
    char temporary[MAX_PATH];
    // Creates the file under a name of its own in the folder.
    if (GetTempFileNameA(folderOf(path).c_str(), "brv", 0, temporary) == 0) return reasonOf(GetLastError());
    const HANDLE file =
        CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool done = file != INVALID_HANDLE_VALUE;
    for (std::span<const uint8_t> piece : pieces) done = done && writeAll(file, piece);
    done = done && FlushFileBuffers(file);
    DWORD error = done ? 0 : GetLastError();
    if (file != INVALID_HANDLE_VALUE) done = CloseHandle(file) && done;
    if (done && MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    if (error == 0) error = GetLastError();
    DeleteFileA(temporary);
    return reasonOf(error);
}
