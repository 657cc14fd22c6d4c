#pragma once

#include <mutex>

#include "patch/store_lock.h"

// Lets the file commands hold the plug-in's engine lock only while they change the program store.
class MutexStoreLock : public StoreLock {
public:
    explicit MutexStoreLock(std::mutex& mutex) : mutex(mutex) {}
    void lock() override { mutex.lock(); }
    void unlock() override { mutex.unlock(); }

private:
    std::mutex& mutex;
};
