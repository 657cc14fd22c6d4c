#pragma once

#include <memory>

#include "editor/control.h"

// A raised box with border and title that holds other controls; a panel that is not fixed can be
// dragged around the window.
class Panel : public ValueControl {
public:
    Panel(const Rect& rect, const char* title, ControlListener* listener);

    void setTitle(const char* text);
    void draw(const DrawContext& context) override;
    bool mouseDown(const DrawContext& context, Point point) override;

    bool fixed = true;
    bool backgroundOn = true;
    uint32_t backgroundColour = 0x606060;
    bool borderOn = true;
    uint32_t borderColour = 0x808080;
    bool titleOn = true;
    uint32_t titleColour = 0xFFFFFF;
    bool titleBarOn = true;
    uint32_t titleBarColour = 0x404040;
    bool titleFrameOn = true;
    uint32_t titleFrameColour = 0x000000;
    // A fixed panel reports clicks that hit none of its children as handled.
    bool consumeClicks = false;
    int32_t titleLength = 0;
    std::unique_ptr<char[]> title;

protected:
    ~Panel() override = default;

private:
    void drawTitle(Canvas& canvas);
    void drag(const DrawContext& context, Point point);
    void drawDragFrame(Canvas& canvas, bool small);
};
