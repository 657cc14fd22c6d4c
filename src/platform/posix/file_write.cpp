#include <fcntl.h>
#include <unistd.h>

#include "platform/file.h"

int32_t writeWholeFile(const uint8_t* buffer, const char* path, uint32_t size) {
    if (size == 0) return 0;
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) return kWriteCannotCreate;
    uint32_t done = 0;
    while (done < size) {
        const ssize_t written = write(descriptor, buffer + done, size - done);
        if (written <= 0) break;
        done += static_cast<uint32_t>(written);
    }
    const bool closed = close(descriptor) == 0;
    return done == size && closed ? 0 : kWriteFailed;
}
