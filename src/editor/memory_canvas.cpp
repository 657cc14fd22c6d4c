#include "editor/memory_canvas.h"

#include <algorithm>
#include <cstring>

#include "editor/scaled_pixels.h"

namespace {

int32_t elementBytes(int32_t bitCount) { return bitCount == 25 ? 3 : (bitCount + 7) / 8; }

}  // namespace

MemoryCanvas::MemoryCanvas(int32_t canvasWidth, int32_t canvasHeight, int32_t bits, uint32_t red, int32_t pitch,
                           int32_t windowScale)
    : bitCount(bits),
      redMask(red),
      pitchPixels(pitch > 0 ? pitch : canvasWidth),
      bytesPerPixel(elementBytes(bits)),
      memory(static_cast<size_t>(pitchPixels) * canvasHeight * bytesPerPixel),
      rowTable(canvasHeight),
      window(memory.size() * windowScale * windowScale) {
    width = canvasWidth;
    height = canvasHeight;
    scale = windowScale;
    for (int32_t y = 0; y < canvasHeight; ++y) rowTable[y] = pitchPixels * y;
}

int32_t MemoryCanvas::lock() {
    if (!active) return 3;
    ++lockCount;
    cursor.pixels = memory.data();
    cursor.rowOffsets = rowTable.data();
    selectPixelFormat(bitCount, redMask);
    return 0;
}

int32_t MemoryCanvas::unlock() {
    dropPixelFormat();
    return 0;
}

int32_t MemoryCanvas::presentRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    unlock();
    if (!active) return 1;
    presented.push_back({left, top, right, bottom});
    const Rect inside{std::clamp(left, 0, width), std::clamp(top, 0, height), std::clamp(right, 0, width),
                      std::clamp(bottom, 0, height)};
    const int32_t pitchBytes = pitchPixels * bytesPerPixel;
    copyScaledPixels({memory.data(), pitchBytes}, {window.data(), pitchBytes * scale}, bytesPerPixel, inside, scale);
    return 0;
}

void MemoryCanvas::deactivate() {
    Canvas::deactivate();
    dropPixelFormat();
}

uint8_t* MemoryCanvas::at(int32_t x, int32_t y) {
    return memory.data() + (static_cast<size_t>(rowTable[y]) + x) * bytesPerPixel;
}

const uint8_t* MemoryCanvas::at(int32_t x, int32_t y) const {
    return memory.data() + (static_cast<size_t>(rowTable[y]) + x) * bytesPerPixel;
}

uint32_t MemoryCanvas::element(int32_t x, int32_t y) const {
    uint32_t value = 0;
    std::memcpy(&value, at(x, y), bytesPerPixel);
    return value;
}

uint32_t MemoryCanvas::windowElement(int32_t x, int32_t y) const {
    uint32_t value = 0;
    const size_t row = static_cast<size_t>(y) * pitchPixels * scale;
    std::memcpy(&value, window.data() + (row + x) * bytesPerPixel, bytesPerPixel);
    return value;
}

void MemoryCanvas::setElement(int32_t x, int32_t y, uint32_t value) { std::memcpy(at(x, y), &value, bytesPerPixel); }

uint32_t MemoryCanvas::colourAt(int32_t x, int32_t y) {
    PixelOperation writePixel;
    PixelOperation readPixel;
    if (!pixelFormatOperations(bitCount, redMask, writePixel, readPixel)) return 0xDEADBEEF;
    PixelCursor probe{memory.data(), rowTable.data(), 0, x, y};
    readPixel(*this, probe);
    return probe.colour;
}

void MemoryCanvas::fill(uint32_t colour) {
    PixelOperation writePixel;
    PixelOperation readPixel;
    if (!pixelFormatOperations(bitCount, redMask, writePixel, readPixel)) return;
    PixelCursor probe{memory.data(), rowTable.data(), colour, 0, 0};
    for (probe.y = 0; probe.y < height; ++probe.y) {
        for (probe.x = 0; probe.x < width; ++probe.x) writePixel(*this, probe);
    }
}
