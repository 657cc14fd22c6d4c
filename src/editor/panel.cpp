#include "editor/panel.h"

#include <algorithm>

#include "util/text_format.h"

namespace {

// Below this area the drag frame is filled, so that a small panel stays visible while it moves.
constexpr int32_t kSmallPanelArea = 4096;

}  // namespace

Panel::Panel(const Rect& r, const char* text, ControlListener* panelListener) : ValueControl(r, panelListener, 0, 0) {
    setTitle(text);
}

void Panel::setTitle(const char* text) {
    title.reset();
    titleLength = 0;
    if (text) {
        titleLength = std::max(0, std::min(rect.width() / 8, static_cast<int32_t>(textLength(text))));
        title = std::make_unique<char[]>(titleLength + 1);
        copyTextN(title.get(), text, static_cast<uint32_t>(titleLength));
    }
    dirty = true;
}

void Panel::draw(const DrawContext& context) {
    dirty = false;
    Canvas& canvas = *context.canvas;
    if (canvas.lock() == 0) {
        if (backgroundOn) {
            canvas.bevelBox(rect.left, rect.top, rect.right - 1, rect.bottom - 1, 255, 128, BevelStyle::Raised,
                            backgroundColour);
        }
        if (borderOn) canvas.drawRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1, false, borderColour);
        if (titleOn && title) drawTitle(canvas);
    }
    canvas.unlock();
    Control::draw(context);
}

void Panel::drawTitle(Canvas& canvas) {
    int32_t textWidth = titleLength * 8;
    int32_t x = rect.left + 4;
    if (rect.width() - 8 < textWidth) x = rect.left + (rect.width() - textWidth - 1) / 2;
    if (titleBarOn) canvas.drawRect(x, rect.top, x + textWidth, rect.top + 8, true, titleBarColour);
    if (titleFrameOn) canvas.drawRect(x, rect.top, x + textWidth, rect.top + 8, false, titleFrameColour);
    canvas.drawText(x, rect.top + 1, 8, title.get(), titleColour, 0, false);
}

bool Panel::mouseDown(const DrawContext& context, Point point) {
    if (Control::mouseDown(context, point)) return true;
    if (fixed) return consumeClicks;
    drag(context, point);
    return true;
}

void Panel::drawDragFrame(Canvas& canvas, bool small) {
    canvas.drawRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1, small, 0xFFFFFF);
}

// Drags an exclusive-or frame of the panel; the panel itself is redrawn by the repaint afterwards.
void Panel::drag(const DrawContext& context, Point point) {
    Canvas& canvas = *context.canvas;
    bool small = rect.width() * rect.height() < kSmallPanelArea;
    Point grab{point.x - rect.left, point.y - rect.top};
    if (canvas.lock() == 0) {
        canvas.setDrawMode(DrawMode::Xor, 0);
        drawDragFrame(canvas, small);
        canvas.setDrawMode(DrawMode::Normal, 0);
    }
    canvas.unlock();
    bool moved = false;
    while (pollButtons(context) & kLeftButton) {
        Point pointer = pointerPosition(context);
        int32_t newLeft = std::min(std::max(pointer.x - grab.x, 0), context.rect.width() - rect.width());
        int32_t newTop = std::min(std::max(pointer.y - grab.y, 0), context.rect.height() - rect.height());
        int32_t dx = newLeft - rect.left;
        int32_t dy = newTop - rect.top;
        if (dx != 0 || dy != 0) {
            bool locked = canvas.lock() == 0;
            if (locked) {
                canvas.setDrawMode(DrawMode::Xor, 0);
                drawDragFrame(canvas, small);
            }
            moveBy(dx, dy);
            if (locked) {
                drawDragFrame(canvas, small);
                canvas.setDrawMode(DrawMode::Normal, 0);
            }
            canvas.unlock();
            canvas.presentRect(0, 0, canvas.width, canvas.height);
            moved = true;
        }
        yield();
    }
    if (moved && context.system) context.system->invalidateRect(context.window, context.rect);
}
