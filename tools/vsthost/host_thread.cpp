#include "host_thread.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <thread>
#endif

#if defined(_WIN32)

namespace {

DWORD WINAPI threadMain(LPVOID parameter) {
    (*static_cast<const std::function<void()>*>(parameter))();
    return 0;
}

}  // namespace

void runOnHostThread(const std::function<void()>& work) {
    // The runtime's own thread wrappers reset the x87 unit first, which real hosts do not.
    HANDLE thread = CreateThread(nullptr, 0, threadMain, const_cast<std::function<void()>*>(&work), 0, nullptr);
    if (thread == nullptr) {
        work();
        return;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

#else

void runOnHostThread(const std::function<void()>& work) {
    std::thread thread(work);
    thread.join();
}

#endif
