#pragma once

#include <memory>

#include "editor/control.h"

// A horizontal value slider with a half-transparent handle; Shift drags it finely.
class Slider : public ValueControl {
public:
    Slider(const Rect& rect, ControlListener* listener, int32_t tag, uint32_t steps);

    void setLabel(const char* text);
    void draw(const DrawContext& context) override;
    bool mouseDown(const DrawContext& context, Point point) override;

    uint32_t backgroundColour = 0x202020;
    uint32_t frameColour = 0xC0C0C0;
    uint32_t textColour = 0xFFFFFF;
    uint32_t handleColour = 0x000000;
    Rect handleRect;  // (0, 0, handle width, handle width)
    std::unique_ptr<char[]> label;
    int32_t labelLength = 0;

protected:
    ~Slider() override = default;

private:
    int32_t handleWidth() const { return handleRect.right; }
};
