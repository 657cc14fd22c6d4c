#include "editor/button.h"

#include "util/text_format.h"

Button::Button(const Rect& r, const char* text, ControlListener* buttonListener, int32_t buttonTag)
    : ValueControl(r, buttonListener, buttonTag, 2) {
    if (text) {
        label = std::make_unique<char[]>(textLength(text) + 1);
        copyText(label.get(), text);
        toNarrowGlyphs(label.get());
    }
}

void Button::draw(const DrawContext& context) {
    dirty = false;
    Canvas& canvas = *context.canvas;
    if (canvas.lock() != 0) return;
    int32_t n = label ? static_cast<int32_t>(textLength(label.get())) : 0;
    int32_t x = rect.left + (rect.width() - 1 - 7 * n) / 2;
    int32_t y = rect.top + (rect.height() - 9) / 2;
    uint32_t face = scaleColour(faceColour, 32);
    if (value == 0) {
        canvas.bevelBox(rect.left, rect.top, rect.right - 1, rect.bottom - 1, 255, 144, BevelStyle::Cushion,
                        face + 0x808080);
        if (label) canvas.drawText(x, y, 7, label.get(), 0x000000, 0, false);
    } else {
        canvas.bevelBox(rect.left, rect.top, rect.right - 1, rect.bottom - 1, 255, 144, BevelStyle::Cushion,
                        face + 0x606060);
        if (label) {
            canvas.drawText(x, y, 7, label.get(), scaleColour(faceColour, 64) + 0x606060, 0, false);
            canvas.drawText(x + 1, y + 1, 7, label.get(), textColour, 0, false);
        }
    }
    canvas.unlock();
}

bool Button::mouseDown(const DrawContext& context, Point point) {
    const bool held = (pollButtons(context) & kLeftButton) != 0;
    // A click can be over before its press is handled; then its release tells where it ended.
    Point released;
    if (!held && !takeRelease(context, kLeftButton, released)) return true;
    beginGesture(tag);
    setValue(0);
    if (!held) setValue(rect.contains(released) ? 1.0f : 0.0f);
    while (held && (pollButtons(context) & kLeftButton)) {
        point = pointerPosition(context);
        setValue(rect.contains(point) ? 1.0f : 0.0f);
        if (value != previousValue) {
            draw(context);
            presentOwnRect(context);
        }
        yield();
    }
    if (value != 0) {
        setValue(0);
        if (listener) listener->valueChanged(context, this);
        draw(context);
        presentOwnRect(context);
    }
    endGesture(tag);
    return true;
}
