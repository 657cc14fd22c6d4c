#pragma once

// Brackets the short steps of a file command that read or change the program store, so that the
// store's owner can make it current before them and take the changes after them: never while a
// dialog is open or a file is read or written.
class StoreLock {
public:
    virtual ~StoreLock() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

// Holds a StoreLock, if any, for its lifetime.
class StoreLockGuard {
public:
    explicit StoreLockGuard(StoreLock* lock) : heldLock(lock) {
        if (heldLock != nullptr) heldLock->lock();
    }
    ~StoreLockGuard() {
        if (heldLock != nullptr) heldLock->unlock();
    }
    StoreLockGuard(const StoreLockGuard&) = delete;
    StoreLockGuard& operator=(const StoreLockGuard&) = delete;

private:
    StoreLock* heldLock;
};
