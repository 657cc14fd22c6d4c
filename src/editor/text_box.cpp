#include "editor/text_box.h"

#include <algorithm>

#include "patch_commands/text_editing.h"
#include "util/text_format.h"

TextBox::TextBox(const Rect& r, const char* text, ControlListener* boxListener, int32_t boxTag)
    : ValueControl(r, boxListener, boxTag, 2), maxChars(std::max(0, r.width() / 8)) {
    setText(text);
}

void TextBox::setText(const char* text) {
    if (text) {
        buffer = std::make_unique<char[]>(textLength(text) + 1);
        copyText(buffer.get(), text);
        lineCount = static_cast<int32_t>(countChar(buffer.get(), '\n')) + 1;
        lines = std::make_unique<char*[]>(lineCount);
        splitText(lines.get(), buffer.get(), '\n');
        replaceChar(buffer.get(), '\n', '\0');
        for (int32_t i = 0; i < lineCount; ++i) {
            if (lines[i] && textLength(lines[i]) > static_cast<uint32_t>(maxChars)) lines[i][maxChars] = '\0';
        }
    }
    dirty = true;
}

void TextBox::draw(const DrawContext& context) {
    dirty = false;
    Canvas& canvas = *context.canvas;
    if (canvas.lock() != 0) return;
    if (fillOn) canvas.drawRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1, true, fillColour);
    if (frameOn) canvas.drawRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1, false, frameColour);
    if (textOn && lines) {
        int32_t y0 = rect.top + (rect.height() + 2 - 10 * lineCount) / 2;
        for (int32_t i = 0; i < lineCount; ++i) {
            int32_t n = lines[i] ? static_cast<int32_t>(textLength(lines[i])) : 0;
            if (n > 0)
                canvas.drawText(rect.left + (rect.width() - 8 * n) / 2, y0 + 10 * i, 8, lines[i], textColour, 0, false);
        }
    }
    canvas.unlock();
}

bool TextBox::mouseDown(const DrawContext&, Point) { return false; }
