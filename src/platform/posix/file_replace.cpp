#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int descriptor, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// The mode a newly created file gets, or the existing file's own.
mode_t modeFor(const char* path) {
    struct stat existing;
    if (stat(path, &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string replaceFile(const char* path, std::initializer_list<std::span<const uint8_t>> pieces) {
    const std::string target = path;
    std::string temporary = folderOf(target) + "/.brelvox-XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) return std::strerror(errno);
    int error = 0;
    auto check = [&](bool fine) {
        if (!fine && error == 0) error = errno != 0 ? errno : EIO;
    };
    check(fchmod(descriptor, modeFor(path)) == 0);
    for (std::span<const uint8_t> piece : pieces)
        if (error == 0) check(writeAll(descriptor, piece));
    if (error == 0) check(fsync(descriptor) == 0);
    check(close(descriptor) == 0);
    if (error == 0) check(rename(temporary.c_str(), path) == 0);
    if (error == 0) return {};
    unlink(temporary.c_str());
    return std::strerror(error);
}
