#include "editor/toggle.h"

#include "editor/font8x8.h"

Toggle::Toggle(const Rect& r, ControlListener* toggleListener, int32_t toggleTag)
    : ValueControl(r, toggleListener, toggleTag, 2) {}

void Toggle::draw(const DrawContext& context) {
    dirty = false;
    Canvas& canvas = *context.canvas;
    if (canvas.lock() != 0) return;
    int32_t x = rect.left + (rect.width() - 10) / 2;
    int32_t y = rect.top + (rect.height() - 10) / 2;
    canvas.bevelBox(rect.left, rect.top, rect.right - 1, rect.bottom - 1, 255, 144, BevelStyle::Cushion,
                    scaleColour(faceColour, 32) + (pressed ? 0x606060 : 0x808080));
    if (value >= 0.5f) {
        // The bold mark in half the colour gives the thin one a shadow.
        canvas.drawGlyph(x, y, kBoldCheckGlyph, (markColour >> 1) & 0x7F7F7F7F, 0, false);
        canvas.drawGlyph(x, y, kThinCheckGlyph, markColour, 0, false);
    }
    canvas.unlock();
}

bool Toggle::mouseDown(const DrawContext& context, Point point) {
    const bool held = (pollButtons(context) & kLeftButton) != 0;
    // A click can be over before its press is handled; then its release tells where it ended.
    Point released;
    if (!held && !takeRelease(context, kLeftButton, released)) return true;
    beginGesture(tag);
    bool last = false;
    if (!held) pressed = rect.contains(released);
    while (held && (pollButtons(context) & kLeftButton)) {
        point = pointerPosition(context);
        pressed = rect.contains(point);
        if (pressed != last) {
            draw(context);
            presentOwnRect(context);
            last = pressed;
        }
        yield();
    }
    if (pressed) {
        setValue(1 - value);
        if (listener) listener->valueChanged(context, this);
    }
    pressed = false;
    draw(context);
    presentOwnRect(context);
    endGesture(tag);
    return true;
}
