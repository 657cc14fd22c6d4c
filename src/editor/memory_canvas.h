#pragma once

#include <cstdint>
#include <vector>

#include "editor/canvas.h"
#include "editor/rect.h"

// A canvas over plain memory in any of the display formats, for tests, golden images and benchmarks.
// It never touches an OS: presenting records the rectangle and copies it into the window memory.
class MemoryCanvas : public Canvas {
public:
    // pitchPixels 0 means rows are exactly width pixels apart; the window is windowScale times the canvas.
    MemoryCanvas(int32_t canvasWidth, int32_t canvasHeight, int32_t bitCount = 32, uint32_t redMask = 0,
                 int32_t pitchPixels = 0, int32_t windowScale = 1);

    int32_t lock() override;
    int32_t unlock() override;
    int32_t presentRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void deactivate() override;

    // The stored element at (x, y), as wide as the format's pixels.
    uint32_t element(int32_t x, int32_t y) const;
    // The element at window pixel (x, y), as the last presentRect over it left it.
    uint32_t windowElement(int32_t x, int32_t y) const;
    void setElement(int32_t x, int32_t y, uint32_t value);
    // The pixel at (x, y) read back through the format's colour decoding.
    uint32_t colourAt(int32_t x, int32_t y);
    void fill(uint32_t colour);

    // What presentRect was asked to show, in order.
    std::vector<Rect> presented;
    int32_t lockCount = 0;

    const int32_t bitCount;
    const uint32_t redMask;
    const int32_t pitchPixels;
    const int32_t bytesPerPixel;

private:
    uint8_t* at(int32_t x, int32_t y);
    const uint8_t* at(int32_t x, int32_t y) const;

    std::vector<uint8_t> memory;
    std::vector<int32_t> rowTable;
    std::vector<uint8_t> window;
};
