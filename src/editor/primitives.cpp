#include <algorithm>
#include <cstdlib>

#include "editor/canvas.h"
#include "editor/font8x8.h"

uint32_t scaleColour(uint32_t colour, int32_t factor) {
    uint32_t shade = static_cast<uint32_t>(factor) & 0xFF;
    uint32_t result = colour & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) result |= ((((colour >> shift) & 0xFF) * shade) >> 8) << shift;
    return result;
}

void toNarrowGlyphs(char* text) {
    for (char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        if (c >= '0' && c <= '9') c = static_cast<unsigned char>(c - 0x26);
        else if (c >= 'A' && c <= 'F') c = static_cast<unsigned char>(c - 0x2D);
        else if (c >= 'G' && c <= 'Z') c = static_cast<unsigned char>(c + 0x3C);
        *p = static_cast<char>(c);
    }
}

void Canvas::drawGlyph(int32_t x, int32_t y, uint8_t code, uint32_t foreground, uint32_t background, bool opaque) {
    const uint8_t* glyph = font8x8 + code * 8;
    for (int32_t row = 0; row < 8; ++row) {
        for (int32_t column = 0; column < 8; ++column) {
            if ((glyph[row] >> column) & 1) plotAt(x + column, y + row, foreground);
            else if (opaque) plotAt(x + column, y + row, background);
        }
    }
}

void Canvas::drawText(int32_t x, int32_t y, int32_t advance, const char* text, uint32_t foreground, uint32_t background,
                      bool opaque) {
    if (x >= width) return;
    int64_t maxGlyphs = static_cast<int64_t>(width) - x;
    for (int64_t n = 0; text[n] && n < maxGlyphs; ++n) {
        drawGlyph(x + static_cast<int32_t>(n) * advance, y, static_cast<uint8_t>(text[n]), foreground, background,
                  opaque);
    }
}

void Canvas::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int32_t dx = x2 - x1;
    int32_t dy = y2 - y1;
    int32_t step = dx < 0 ? -1 : 1;
    int32_t absDx = std::abs(dx);
    // The short cases leave out the far end point, so outlines built from them join without overlap.
    if (absDx == 0) {
        for (int32_t y = y2 - 1; y >= y1; --y) plotAt(x1, y, colour);
        return;
    }
    if (dy == 0) {
        for (int32_t x = std::max(x1, x2) - 1; x >= std::min(x1, x2); --x) plotAt(x, y1, colour);
        return;
    }
    if (absDx == dy) {
        for (int32_t i = 0; i < dy; ++i) plotAt(x1 + i * step, y1 + i, colour);
        return;
    }
    int32_t x = x1;
    int32_t y = y1;
    int32_t acc = 0x8000;
    plotAt(x, y, colour);
    if (dy > absDx) {
        int32_t inc = static_cast<int32_t>((static_cast<int64_t>(absDx) * 65536) / dy);
        for (int32_t i = 0; i < dy; ++i) {
            acc += inc;
            if (acc >= 0x10000) {
                x += step;
                acc &= 0xFFFF;
            }
            ++y;
            plotAt(x, y, colour);
        }
    } else {
        int32_t inc = static_cast<int32_t>((static_cast<int64_t>(dy) * 65536) / absDx);
        for (int32_t i = 0; i < absDx; ++i) {
            acc += inc;
            if (acc >= 0x10000) {
                ++y;
                acc &= 0xFFFF;
            }
            x += step;
            plotAt(x, y, colour);
        }
    }
}

void Canvas::drawRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool fill, uint32_t colour) {
    if (fill) {
        for (int32_t y = y1; y <= y2; ++y) {
            for (int32_t x = x1; x <= x2; ++x) plotAt(x, y, colour);
        }
        return;
    }
    drawLine(x1, y1, x2, y1, colour);
    drawLine(x2, y1, x2, y2, colour);
    drawLine(x1, y1, x1, y2, colour);
    drawLine(x1, y2, x2 + 1, y2, colour);
}

void Canvas::shadedBox(int32_t boxWidth, int32_t boxHeight, int32_t right, int32_t bottom, uint32_t colour,
                       int32_t leftShade, int32_t rightShade, int32_t topShade, int32_t bottomShade) {
    // An empty box has no ramp to divide over.
    if (boxWidth <= 0 || boxHeight <= 0) return;
    int32_t left = right - boxWidth;
    int32_t top = bottom - boxHeight;
    if (leftShade == rightShade && topShade == bottomShade) {
        uint32_t shaded = scaleColour(colour, (leftShade + topShade) >> 1);
        for (int32_t y = top; y < bottom; ++y) {
            for (int32_t x = left; x < right; ++x) plotAt(x, y, shaded);
        }
        return;
    }
    int32_t hStep = static_cast<int32_t>(static_cast<double>(leftShade - rightShade) * 65536.0 / boxWidth);
    int32_t vStep = static_cast<int32_t>(static_cast<double>(topShade - bottomShade) * 65536.0 / boxHeight);
    int32_t v = bottomShade * 65536;
    for (int32_t y = bottom - 1; y >= top; --y, v += vStep) {
        int32_t h = rightShade * 65536;
        for (int32_t x = right - 1; x >= left; --x, h += hStep) {
            plotAt(x, y, scaleColour(colour, ((h >> 16) * (v >> 16)) >> 8));
        }
    }
}

void Canvas::bevelBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t light, int32_t dark, BevelStyle style,
                      uint32_t colour) {
    int32_t w = x2 - x1;
    int32_t h = y2 - y1;
    int32_t hw = static_cast<int32_t>(w * 0.5 + 0.5);
    int32_t qw = static_cast<int32_t>(w * 0.25 + 0.5);
    int32_t hh = static_cast<int32_t>(h * 0.5 + 0.5);
    int32_t qh = static_cast<int32_t>(h * 0.25 + 0.5);
    const int32_t l = light;
    const int32_t d = dark;
    switch (style) {
    case BevelStyle::Raised: shadedBox(w, h, x2, y2, colour, l, d, l, d); break;
    case BevelStyle::Sunken: shadedBox(w, h, x2, y2, colour, d, l, d, l); break;
    case BevelStyle::Pillow:
        shadedBox(hw, hh, x1 + hw, y1 + hh, colour, d, l, d, l);
        shadedBox(hw, hh, x2, y1 + hh, colour, l, d, d, l);
        shadedBox(hw, hh, x2, y2, colour, l, d, l, d);
        shadedBox(hw, hh, x1 + hw, y2, colour, d, l, l, d);
        break;
    case BevelStyle::Cushion:
        shadedBox(qw, qh, x1 + qw, y1 + qh, colour, d, l, d, l);
        shadedBox(qw, hh, x1 + qw, y2 - qh, colour, d, l, l, l);
        shadedBox(qw, qh, x2, y1 + qh, colour, l, d, d, l);
        shadedBox(qw, hh, x2, y2 - qh, colour, l, d, l, l);
        shadedBox(hw, hh, x2 - qw, y2 - qh, colour, l, l, l, l);
        shadedBox(hw, qh, x2 - qw, y1 + qh, colour, l, l, d, l);
        shadedBox(qw, qh, x1 + qw, y2, colour, d, l, l, d);
        shadedBox(hw, qh, x2 - qw, y2, colour, l, l, l, d);
        shadedBox(qw, qh, x2, y2, colour, l, d, l, d);
        break;
    }
}
