#include "editor/slider.h"

#include <algorithm>
#include <cmath>

#include "util/text_format.h"

Slider::Slider(const Rect& r, ControlListener* sliderListener, int32_t sliderTag, uint32_t stepCount)
    : ValueControl(r, sliderListener, sliderTag, stepCount) {
    // A step count of 0 would divide by zero; it is unquantised, so the handle takes one step's share.
    uint32_t share = static_cast<uint32_t>(rect.width()) / std::max(stepCount, 1u);
    int32_t s = std::max(rect.height(), static_cast<int32_t>(share));
    handleRect = {0, 0, s, s};
}

void Slider::setLabel(const char* text) {
    label.reset();
    labelLength = 0;
    if (!text) return;
    labelLength = static_cast<int32_t>(textLength(text));
    label = std::make_unique<char[]>(labelLength + 1);
    copyText(label.get(), text);
    toNarrowGlyphs(label.get());
}

void Slider::draw(const DrawContext& context) {
    dirty = false;
    Canvas& canvas = *context.canvas;
    if (canvas.lock() != 0) return;
    const int32_t s = handleWidth();
    canvas.drawRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1, true, backgroundColour);
    if (label) canvas.drawText(rect.left + 2, rect.top + 2, 6, label.get(), textColour, 0, false);
    int32_t hx = static_cast<int32_t>(std::trunc(static_cast<double>(rect.width() - s - 2) * value + (rect.left + 1)));
    canvas.setDrawMode(DrawMode::Blend, 128);
    canvas.drawRect(hx, rect.top + 1, hx + s, rect.bottom - 1, true, handleColour);
    canvas.setDrawMode(DrawMode::Normal, 0);
    canvas.drawRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1, false, frameColour);
    canvas.unlock();
}

// Direct mode puts the handle under the pointer; fine mode (Shift) moves about half a step per
// pixel from where the last direct pass left it, so switching modes mid-drag does not jump.
bool Slider::mouseDown(const DrawContext& context, Point point) {
    uint32_t buttons = pollButtons(context);
    if (!(buttons & kLeftButton)) return (buttons & kRightButton) != 0;
    const int32_t s = handleWidth();
    float start = value;
    beginGesture(tag);
    while (pollButtons(context) & kLeftButton) {
        bool fine = (pollButtons(context) & kShiftKey) != 0;
        if (fine) {
            Point pointer = pointerPosition(context);
            setValue(static_cast<float>(start + static_cast<double>(pointer.x - point.x) / (2.0 * steps)));
        } else {
            point = pointerPosition(context);
            setValue(static_cast<float>((point.x - s * 0.5 - rect.left) / (rect.width() - s - 2)));
        }
        if (value > 1) value = 1.0f;
        if (value < 0) value = 0.0f;
        if (!fine) start = value;
        if (value != previousValue) {
            draw(context);
            presentOwnRect(context);
            if (listener) listener->valueChanged(context, this);
        }
        yield();
    }
    endGesture(tag);
    return true;
}
