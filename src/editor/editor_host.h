#pragma once

#include <cstdint>

// What the root control asks of the editor that owns it (WindowEditor implements it): the
// host's gesture brackets and the pump that keeps the host alive inside a drag loop.
class EditorHost {
public:
    virtual void beginEdit(int32_t tag) = 0;
    virtual void endEdit(int32_t tag) = 0;
    virtual void pump() = 0;

protected:
    ~EditorHost() = default;
};
