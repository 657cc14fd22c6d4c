#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "instance/plugin_instance.h"

// Parks the next change made on an interface thread inside the call until the test lets it go (or a
// generous time has passed), as a thread does that the scheduler stops running.
class StallProbe : public PluginInstance::HandOverProbe {
public:
    void stallNextChange() { armed = true; }
    bool waitUntilStalled() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [this] { return stalled; });
    }
    bool stillStalled() {
        std::lock_guard<std::mutex> lock(mutex);
        return stalled;
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

private:
    void handingOver() override {
        std::unique_lock<std::mutex> lock(mutex);
        if (!armed) return;
        armed = false;
        stalled = true;
        released = false;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(5), [this] { return released; });
        stalled = false;
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool stalled = false;
    bool released = false;
};
