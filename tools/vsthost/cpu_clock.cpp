/*
 * Reads the process's CPU time from the system clock of each platform and converts it to seconds;
 * callers subtract two readings.
 */
#include "cpu_clock.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <ctime>
#endif

double processCpuSeconds() {
#if defined(_WIN32)
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) return 0;
    const auto ticks = [](const FILETIME& time) {
        // The time comes as two 32-bit halves, joined as an integer before the conversion to
        // double.
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    };
    // File times count 100-nanosecond intervals.
    return (ticks(kernel) + ticks(user)) * 1e-7;
#else
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}
