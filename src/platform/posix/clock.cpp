#include "platform/clock.h"

#include <cerrno>
#include <time.h>

uint32_t tickCountMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void sleepMilliseconds(uint32_t milliseconds) {
    timespec rest{static_cast<time_t>(milliseconds / 1000u), static_cast<long>(milliseconds % 1000u) * 1000000L};
    // A signal cuts the sleep short; the remainder is slept again.
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}
