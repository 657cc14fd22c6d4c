#pragma once

#include <cstdint>

// A top-level X11 window of the host, the parent handed to effEditOpen.
class EditorParent {
public:
    // False when no display can be opened.
    bool create(int width, int height);
    ~EditorParent();
    void* handle() const { return reinterpret_cast<void*>(window); }

private:
    void* display = nullptr;
    uintptr_t window = 0;
};
