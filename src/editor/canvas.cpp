#include "editor/canvas.h"

#include <cstring>

namespace {

// Pixels outside the canvas are neither written nor read, so no caller can reach past the surface.
bool inside(const Canvas& canvas, const PixelCursor& cursor) {
    return static_cast<uint32_t>(cursor.x) < static_cast<uint32_t>(canvas.width) &&
           static_cast<uint32_t>(cursor.y) < static_cast<uint32_t>(canvas.height);
}

uint8_t* element(const PixelCursor& cursor, int32_t bytes) {
    return cursor.pixels + static_cast<intptr_t>(cursor.rowOffsets[cursor.y] + cursor.x) * bytes;
}

void putNothing(Canvas&, PixelCursor&) {}
void getNothing(Canvas&, PixelCursor& cursor) { cursor.colour = 0xDEADBEEF; }

void put32(Canvas& canvas, PixelCursor& cursor) {
    if (inside(canvas, cursor)) std::memcpy(element(cursor, 4), &cursor.colour, 4);
}
void get32(Canvas& canvas, PixelCursor& cursor) {
    if (!inside(canvas, cursor)) {
        cursor.colour = 0;
        return;
    }
    std::memcpy(&cursor.colour, element(cursor, 4), 4);
}

void put24(Canvas& canvas, PixelCursor& cursor) {
    if (!inside(canvas, cursor)) return;
    uint8_t* p = element(cursor, 3);
    p[0] = static_cast<uint8_t>(cursor.colour);
    p[1] = static_cast<uint8_t>(cursor.colour >> 8);
    p[2] = static_cast<uint8_t>(cursor.colour >> 16);
}
void get24(Canvas& canvas, PixelCursor& cursor) {
    if (!inside(canvas, cursor)) {
        cursor.colour = 0;
        return;
    }
    const uint8_t* p = element(cursor, 3);
    cursor.colour = p[0] + p[1] * 0x100u + p[2] * 0x10000u;
}

void store16(Canvas& canvas, PixelCursor& cursor, uint16_t value) {
    if (inside(canvas, cursor)) std::memcpy(element(cursor, 2), &value, 2);
}
uint32_t load16(Canvas& canvas, PixelCursor& cursor) {
    uint16_t value = 0;
    if (inside(canvas, cursor)) std::memcpy(&value, element(cursor, 2), 2);
    return value;
}

void put565(Canvas& canvas, PixelCursor& cursor) {
    uint32_t c = cursor.colour;
    store16(canvas, cursor, static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F)));
}
void get565(Canvas& canvas, PixelCursor& cursor) {
    uint32_t p = load16(canvas, cursor);
    cursor.colour = ((p & 0xF800) << 8) | ((p & 0x07E0) << 5) | ((p & 0x001F) << 3);
}

void put555(Canvas& canvas, PixelCursor& cursor) {
    uint32_t c = cursor.colour;
    store16(canvas, cursor, static_cast<uint16_t>(((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F)));
}
void get555(Canvas& canvas, PixelCursor& cursor) {
    uint32_t p = load16(canvas, cursor);
    cursor.colour = ((p & 0x7C00) << 9) | ((p & 0x03E0) << 6) | ((p & 0x001F) << 3);
}

// A palette display gets a crude brightness sum, not a palette lookup.
void put8(Canvas& canvas, PixelCursor& cursor) {
    if (!inside(canvas, cursor)) return;
    uint32_t c = cursor.colour;
    *element(cursor, 1) = static_cast<uint8_t>((c >> 18) + (c >> 10) + (c >> 2));
}
void get8(Canvas& canvas, PixelCursor& cursor) {
    if (!inside(canvas, cursor)) {
        cursor.colour = 0;
        return;
    }
    cursor.colour = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*element(cursor, 1))));
}

// modeParam's low byte is the weight of the pixel already there.
void plotBlend(Canvas& canvas, PixelCursor& cursor) {
    uint32_t source = cursor.colour;
    canvas.get(canvas, cursor);
    uint32_t destination = cursor.colour;
    uint32_t weight = static_cast<uint32_t>(canvas.modeParam) & 0xFF;
    uint32_t mixed = ((source >> 24) + (destination >> 24)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t s = (source >> shift) & 0xFF;
        uint32_t d = (destination >> shift) & 0xFF;
        mixed |= (((s * (255 - weight)) >> 8) + ((d * weight) >> 8)) << shift;
    }
    cursor.colour = mixed;
    canvas.put(canvas, cursor);
    cursor.colour = source;
}

void plotXor(Canvas& canvas, PixelCursor& cursor) {
    uint32_t source = cursor.colour;
    canvas.get(canvas, cursor);
    cursor.colour ^= source;
    canvas.put(canvas, cursor);
    cursor.colour = source;
}

}  // namespace

bool pixelFormatOperations(int32_t bitCount, uint32_t redMask, PixelOperation& put, PixelOperation& get) {
    switch (bitCount) {
    case 32:
        put = put32;
        get = get32;
        return true;
    case 24:
    case 25:
        put = put24;
        get = get24;
        return true;
    case 16:
    case 15:
        if (redMask == 0xF800) {
            put = put565;
            get = get565;
            return true;
        }
        if (redMask == 0x7C00) {
            put = put555;
            get = get555;
            return true;
        }
        return false;
    case 8:
        put = put8;
        get = get8;
        return true;
    default: return false;
    }
}

Canvas::Canvas() : plot(putNothing), put(putNothing), get(getNothing) {}

int32_t Canvas::presentRect(int32_t, int32_t, int32_t, int32_t) { return 0; }

void Canvas::setDrawMode(DrawMode mode, int32_t param) {
    modeParam = param;
    switch (mode) {
    case DrawMode::Blend: plot = plotBlend; break;
    case DrawMode::Xor: plot = plotXor; break;
    default: plot = put; break;
    }
}

bool Canvas::selectPixelFormat(int32_t bitCount, uint32_t redMask) {
    if (!pixelFormatOperations(bitCount, redMask, put, get)) {
        dropPixelFormat();
        return false;
    }
    plot = put;
    return true;
}

void Canvas::dropPixelFormat() {
    plot = putNothing;
    put = putNothing;
    get = getNothing;
}
