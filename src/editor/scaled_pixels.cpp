#include "editor/scaled_pixels.h"

#include <cstring>

void copyScaledPixels(const PixelRows& canvas, const PixelRows& window, int32_t elementBytes, const Rect& area,
                      int32_t scale) {
    if (area.isEmpty()) return;
    const size_t blockBytes = static_cast<size_t>(elementBytes) * scale;
    const size_t rowBytes = blockBytes * area.width();
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const uint8_t* source =
            canvas.pixels + static_cast<size_t>(y) * canvas.pitchBytes + static_cast<size_t>(area.left) * elementBytes;
        uint8_t* firstRow = window.pixels + static_cast<size_t>(y) * scale * window.pitchBytes +
                            static_cast<size_t>(area.left) * blockBytes;
        uint8_t* target = firstRow;
        for (int32_t x = area.left; x < area.right; ++x, source += elementBytes) {
            for (int32_t copy = 0; copy < scale; ++copy, target += elementBytes)
                std::memcpy(target, source, elementBytes);
        }
        for (int32_t copy = 1; copy < scale; ++copy)
            std::memcpy(firstRow + static_cast<size_t>(copy) * window.pitchBytes, firstRow, rowBytes);
    }
}
