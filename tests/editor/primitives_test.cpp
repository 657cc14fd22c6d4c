#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "editor/font8x8.h"
#include "editor/memory_canvas.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// A canvas that records every plot, in order, on top of drawing it.
class PlotRecorder {
public:
    explicit PlotRecorder(int32_t width = 16, int32_t height = 16) : canvas(width, height) {
        canvas.activate();
        canvas.lock();
        canvas.plot = record;
        current = this;
    }
    ~PlotRecorder() { current = nullptr; }

    std::vector<std::pair<int, int>> plots;
    MemoryCanvas canvas;

private:
    static void record(Canvas& c, PixelCursor& cursor) {
        current->plots.push_back({cursor.x, cursor.y});
        c.put(c, cursor);
    }
    static inline PlotRecorder* current = nullptr;
};

Pixels litPixels(MemoryCanvas& canvas) {
    Pixels lit;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            if (canvas.element(x, y) != 0) lit.insert({x, y});
    return lit;
}

TEST(PrimitivesTest, LinesPlotTheirPixelsInOrder) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        std::vector<std::pair<int, int>> plots;
    } cases[] = {
        {"horizontal, right end left out", 0, 0, 5, 0, {{4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        {"horizontal right to left", 5, 1, 2, 1, {{4, 1}, {3, 1}, {2, 1}}},
        {"vertical, lower end left out", 3, 4, 3, 1, {{3, 3}, {3, 2}, {3, 1}}},
        {"diagonal, far end left out", 4, 0, 1, 3, {{4, 0}, {3, 1}, {2, 2}}},
        {"shallow, both ends drawn", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"steep, swapped to run downward", 2, 5, 0, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {"identical end points", 3, 3, 3, 3, {}},
    };
    for (const Case& c : cases) {
        PlotRecorder recorder;
        recorder.canvas.drawLine(c.x1, c.y1, c.x2, c.y2, 0xFFFFFF);
        EXPECT_EQ(recorder.plots, c.plots) << c.name;
    }
}

TEST(PrimitivesTest, OutlineIsTheBorderWithTheTopLeftCornerPlottedTwice) {
    MemoryCanvas canvas(10, 10);
    canvas.activate();
    canvas.setElement(2, 3, 0x00FF00);
    canvas.setElement(4, 3, 0x00FF00);
    canvas.lock();
    canvas.setDrawMode(DrawMode::Xor, 0);
    canvas.drawRect(2, 3, 6, 7, false, 0xFFFFFF);
    canvas.unlock();
    EXPECT_EQ(canvas.element(2, 3), 0x00FF00u) << "inverted twice";
    EXPECT_EQ(canvas.element(4, 3), 0xFF00FFu) << "inverted once";
    Pixels border;
    for (int x = 2; x <= 6; ++x) border.insert({x, 3}), border.insert({x, 7});
    for (int y = 3; y <= 7; ++y) border.insert({2, y}), border.insert({6, y});
    EXPECT_EQ(litPixels(canvas), border);
}

TEST(PrimitivesTest, FilledRectIsInclusiveAndEmptyWhenUpsideDown) {
    PlotRecorder recorder;
    recorder.canvas.drawRect(1, 5, 3, 4, true, 0xFFFFFF);
    EXPECT_TRUE(recorder.plots.empty());
    recorder.canvas.drawRect(1, 2, 2, 3, true, 0xFFFFFF);
    EXPECT_EQ(recorder.plots, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}, {1, 3}, {2, 3}}));
}

TEST(PrimitivesTest, ShadedBoxShades) {
    MemoryCanvas canvas(8, 4);
    canvas.activate();
    canvas.lock();
    canvas.shadedBox(3, 2, 4, 3, 0xFFFFFF, 255, 255, 128, 128);
    EXPECT_EQ(canvas.element(1, 1), 0xBEBEBEu) << "single shade 191";
    EXPECT_EQ(canvas.element(3, 2), 0xBEBEBEu);
    EXPECT_EQ(canvas.element(0, 1), 0u) << "left of the box";
    EXPECT_EQ(canvas.element(4, 2), 0u) << "right edge is exclusive";
    EXPECT_EQ(canvas.element(1, 3), 0u) << "bottom edge is exclusive";
    canvas.shadedBox(4, 4, 8, 4, 0xFFFFFF, 255, 254, 128, 128);
    EXPECT_EQ(canvas.element(7, 0), scaleColour(0xFFFFFF, 127)) << "right column carries the right shade";
    EXPECT_EQ(canvas.element(7, 3), scaleColour(0xFFFFFF, 127));
    canvas.unlock();
}

TEST(PrimitivesTest, ShadedRampsStartAtTheRightAndBottom) {
    MemoryCanvas canvas(4, 4);
    canvas.activate();
    canvas.lock();
    canvas.shadedBox(4, 4, 4, 4, 0xFFFFFF, 0, 200, 0, 200);
    canvas.unlock();
    EXPECT_EQ(canvas.element(3, 3), scaleColour(0xFFFFFF, (200 * 200) >> 8));
    EXPECT_EQ(canvas.element(2, 3), scaleColour(0xFFFFFF, (150 * 200) >> 8));
    EXPECT_EQ(canvas.element(0, 0), scaleColour(0xFFFFFF, (50 * 50) >> 8)) << "one step short of the left and top";
}

TEST(PrimitivesTest, ScaleColourShadesBytesZeroToTwo) {
    EXPECT_EQ(scaleColour(0xC0C0C0, 32), 0x181818u);
    EXPECT_EQ(scaleColour(0x01FF8040, 0x180), 0x017F4020u) << "factor is taken modulo 256, byte 3 kept";
}

TEST(PrimitivesTest, BevelStylesCoverTheirBoxAndUnknownStylesNothing) {
    for (BevelStyle style : {BevelStyle::Pillow, BevelStyle::Raised, BevelStyle::Sunken, BevelStyle::Cushion}) {
        MemoryCanvas canvas(12, 10);
        canvas.activate();
        canvas.lock();
        canvas.bevelBox(1, 1, 9, 9, 255, 128, style, 0xFFFFFF);
        canvas.unlock();
        Pixels box;
        for (int y = 1; y < 9; ++y)
            for (int x = 1; x < 9; ++x) box.insert({x, y});
        EXPECT_EQ(litPixels(canvas), box) << static_cast<int>(style);
    }
    MemoryCanvas canvas(12, 10);
    canvas.activate();
    canvas.lock();
    canvas.bevelBox(1, 1, 9, 9, 255, 128, static_cast<BevelStyle>(7), 0xFFFFFF);
    canvas.unlock();
    EXPECT_TRUE(litPixels(canvas).empty());
}

TEST(PrimitivesTest, RaisedIsLightAtTheTopLeftAndSunkenDark) {
    MemoryCanvas canvas(10, 10);
    canvas.activate();
    canvas.lock();
    canvas.bevelBox(0, 0, 8, 8, 255, 128, BevelStyle::Raised, 0xFFFFFF);
    uint32_t raisedTopLeft = canvas.element(0, 0);
    uint32_t raisedBottomRight = canvas.element(7, 7);
    canvas.bevelBox(0, 0, 8, 8, 255, 128, BevelStyle::Sunken, 0xFFFFFF);
    canvas.unlock();
    EXPECT_GT(raisedTopLeft, raisedBottomRight);
    EXPECT_EQ(raisedBottomRight, scaleColour(0xFFFFFF, (128 * 128) >> 8));
    EXPECT_EQ(canvas.element(7, 7), scaleColour(0xFFFFFF, (255 * 255) >> 8));
}

TEST(PrimitivesTest, NarrowGlyphMapping) {
    struct Case {
        const char* text;
        std::string narrow;
    } cases[] = {
        {"Filter", "\x19\x85\x88\x90\x18\x8E"},
        {"2 z", "\x0C \x96"},
        {"a0-9_Gf", "\x14\x0A-\x13_\x83\x19"},
    };
    for (const Case& c : cases) {
        char text[16];
        std::strcpy(text, c.text);
        toNarrowGlyphs(text);
        EXPECT_EQ(std::string(text), c.narrow) << c.text;
    }
}

TEST(PrimitivesTest, FontHoldsTheFixedGlyphs) {
    struct Case {
        unsigned code;
        uint8_t rows[8];
    } cases[] = {
        {'A', {0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00}},
        {'g', {0x00, 0x00, 0xDC, 0x66, 0x66, 0x7C, 0x60, 0x3E}},
        {0x0A, {0x00, 0x3C, 0x24, 0x24, 0x24, 0x24, 0x3C, 0x00}},
        {0x13, {0x00, 0x3C, 0x24, 0x24, 0x3C, 0x20, 0x20, 0x00}},
        {0x14, {0x00, 0x18, 0x24, 0x24, 0x3C, 0x24, 0x24, 0x00}},
        {0x19, {0x00, 0x3C, 0x04, 0x1C, 0x04, 0x04, 0x04, 0x00}},
        {0x83, {0x00, 0x3C, 0x24, 0x04, 0x34, 0x24, 0x3C, 0x00}},
        {0x8D, {0x00, 0x18, 0x24, 0x42, 0x52, 0x24, 0x58, 0x00}},
        {0x96, {0x00, 0x3C, 0x20, 0x10, 0x08, 0x04, 0x3C, 0x00}},
        {0xB4, {0x00, 0x40, 0x20, 0x20, 0x12, 0x14, 0x08, 0x00}},
        {0xBA, {0x00, 0x40, 0x60, 0x60, 0x36, 0x3C, 0x18, 0x00}},
    };
    for (const Case& c : cases) {
        for (int r = 0; r < 8; ++r) EXPECT_EQ(font8x8[c.code * 8 + r], c.rows[r]) << std::hex << c.code << " row " << r;
    }
}

TEST(PrimitivesTest, FontStyleRules) {
    auto glyph = [](unsigned code) { return font8x8 + code * 8; };
    for (unsigned code = 0xE5; code <= 0xF3; ++code)
        for (int r = 0; r < 8; ++r) EXPECT_EQ(glyph(code)[r], 0) << std::hex << code;
    for (unsigned code = 0; code < 256; ++code) {
        if (code == ' ' || (code >= 0xE5 && code <= 0xF3)) continue;
        bool lit = false;
        for (int r = 0; r < 8; ++r) lit |= glyph(code)[r] != 0;
        EXPECT_TRUE(lit) << "code " << std::hex << code << " is blank";
    }
    // Capitals and digits stay on rows 0 to 6; narrow glyphs inside columns 1 to 6, rows 1 to 6.
    std::string tall = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (char c : tall) EXPECT_EQ(glyph(static_cast<unsigned char>(c))[7], 0) << c;
    for (std::pair<unsigned, unsigned> range : {std::pair{0x0Au, 0x19u}, std::pair{0x83u, 0x96u}}) {
        for (unsigned k = range.first; k <= range.second; ++k) {
            EXPECT_EQ(glyph(k)[0] | glyph(k)[7], 0) << std::hex << k;
            for (int r = 0; r < 8; ++r) EXPECT_EQ(glyph(k)[r] & 0x81, 0) << std::hex << k;
        }
    }
}

TEST(PrimitivesTest, GlyphBitZeroIsTheLeftColumn) {
    MemoryCanvas canvas(16, 8);
    canvas.activate();
    canvas.lock();
    canvas.drawGlyph(4, 0, 0xB4, 0xFF0000, 0x0000FF, true);
    canvas.drawGlyph(12, 0, 0xB4, 0xFF0000, 0x0000FF, false);
    canvas.unlock();
    EXPECT_EQ(canvas.element(4 + 6, 1), 0xFF0000u) << "0x40 in row 1 is column 6";
    EXPECT_EQ(canvas.element(4 + 1, 1), 0x0000FFu) << "opaque background";
    EXPECT_EQ(canvas.element(4 + 3, 6), 0xFF0000u) << "0x08 in row 6 is column 3";
    EXPECT_EQ(canvas.element(12, 0), 0u) << "transparent background";
}

TEST(PrimitivesTest, TextStopsAtTheCanvasWidthInGlyphs) {
    for (int32_t x : {20, 25}) {
        PlotRecorder recorder(20, 8);
        recorder.canvas.drawText(x, 0, 8, "AAA", 0xFFFFFF, 0, true);
        EXPECT_TRUE(recorder.plots.empty()) << x;
    }
    PlotRecorder recorder(20, 8);
    recorder.canvas.drawText(18, 0, 1, "AAAA", 0xFFFFFF, 0, true);
    EXPECT_EQ(recorder.plots.size(), 2u * 64) << "at most width - x glyphs";
}

}  // namespace
