#pragma once

#include <memory>

#include "editor/control.h"

// A push button with a narrow-glyph label; tells its listener of a click released inside it.
class Button : public ValueControl {
public:
    Button(const Rect& rect, const char* label, ControlListener* listener, int32_t tag);

    void draw(const DrawContext& context) override;
    bool mouseDown(const DrawContext& context, Point point) override;

    uint32_t faceColour = 0xC0C0C0;
    uint32_t textColour = 0xC0C0C0;
    std::unique_ptr<char[]> label;

protected:
    ~Button() override = default;
};
