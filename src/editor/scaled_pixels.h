#pragma once

#include <cstdint>

#include "editor/rect.h"

// One side of a pixel copy: memory of elementBytes-wide pixels whose rows lie pitchBytes apart.
struct PixelRows {
    uint8_t* pixels;
    int32_t pitchBytes;
};

// Copies the canvas pixels of area into window memory scale times as large, each pixel as a
// scale × scale block; area must lie inside the canvas. Pixel formats do not matter: elements are copied whole.
void copyScaledPixels(const PixelRows& canvas, const PixelRows& window, int32_t elementBytes, const Rect& area,
                      int32_t scale);
