/*
 * Turns a canvas into an RGB image and compares it pixel by pixel with a stored PNG, or overwrites
 * that PNG when the environment variable is set.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor/memory_canvas.h"
#include "png/png.h"

// Regenerate with: BRELVOX_REGENERATE_GOLDEN=1 build-editor/tests/test_editor --gtest_filter='*Golden*'
inline bool regeneratingGolden() { return std::getenv("BRELVOX_REGENERATE_GOLDEN") != nullptr; }

// What the canvas shows, as the colours a PNG holds.
inline RgbImage imageOf(MemoryCanvas& canvas) {
    RgbImage image;
    image.width = canvas.width;
    image.height = canvas.height;
    // Pixels go in row by row from the top, with the unused fourth byte masked off.
    for (int32_t y = 0; y < canvas.height; ++y)
        for (int32_t x = 0; x < canvas.width; ++x) image.pixels.push_back(canvas.colourAt(x, y) & 0xFFFFFF);
    return image;
}

// Compares drawn with the golden image name.png, or rewrites that image when regenerating.
inline void expectGoldenImage(const RgbImage& drawn, const std::string& name) {
    const std::string path = std::string(BRELVOX_EDITOR_GOLDEN_DIR) + "/" + name + ".png";
    if (regeneratingGolden()) {
        // A failed assertion leaves just this function; the calling test carries on.
        ASSERT_TRUE(writePngFile(path.c_str(), drawn)) << path;
        return;
    }
    RgbImage golden;
    ASSERT_TRUE(readPngFile(path.c_str(), golden)) << path;
    // Sizes are checked first because the loop indexes both images with one counter.
    ASSERT_EQ(golden.width, drawn.width) << name;
    ASSERT_EQ(golden.height, drawn.height) << name;
    int differing = 0;
    for (size_t i = 0; i < drawn.pixels.size(); ++i) {
        if (drawn.pixels[i] == golden.pixels[i]) continue;
        // One failure message is enough to locate the damage: at width 256, index 600 is (88, 2).
        // The rest are only counted.
        if (differing++ == 0) {
            ADD_FAILURE() << name << ": first difference at (" << i % drawn.width << ", " << i / drawn.width
                          << "): " << std::hex << drawn.pixels[i] << " instead of " << golden.pixels[i];
        }
    }
    EXPECT_EQ(differing, 0) << name;
}
