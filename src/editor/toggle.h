#pragma once

#include "editor/control.h"

// An on/off box with a check mark; a click released inside it flips the value.
class Toggle : public ValueControl {
public:
    Toggle(const Rect& rect, ControlListener* listener, int32_t tag);

    void draw(const DrawContext& context) override;
    bool mouseDown(const DrawContext& context, Point point) override;

    // The pointer is over the toggle while the button is held.
    bool pressed = false;
    uint32_t faceColour = 0xC0C0C0;
    uint32_t markColour = 0xFF0000;

protected:
    ~Toggle() override = default;
};
