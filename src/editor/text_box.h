#pragma once

#include <memory>

#include "editor/control.h"

// A filled, framed box of centred text lines; it ignores clicks.
class TextBox : public ValueControl {
public:
    TextBox(const Rect& rect, const char* text, ControlListener* listener, int32_t tag);

    void setText(const char* text);
    void draw(const DrawContext& context) override;
    bool mouseDown(const DrawContext& context, Point point) override;

    uint32_t fillColour = 0x3F2020;
    bool fillOn = true;
    uint32_t frameColour = 0xC0FFC0;
    bool frameOn = true;
    uint32_t textColour = 0xC0C0FF;
    bool textOn = true;
    int32_t maxChars = 0;
    int32_t lineCount = 0;
    std::unique_ptr<char*[]> lines;  // each points into buffer
    std::unique_ptr<char[]> buffer;

protected:
    ~TextBox() override = default;
};
