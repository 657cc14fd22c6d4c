/*
 * Draws into a canvas backed by memory and inspects the stored elements. Drawing needs a fixed
 * order: activate, lock, plot, then unlock or present, and outside that pass a plot changes
 * nothing. The element, setElement and colourAt helpers work without a pass, so tests use them to
 * prepare pixels beforehand and to check them afterwards. Together the tests cover pixel formats,
 * row layout, clipping, draw modes and the return codes of lock and presentRect.
 */
#include <gtest/gtest.h>

#include "editor/memory_canvas.h"

namespace {

struct FormatCase {
    const char* name;
    int32_t bitCount;
    uint32_t redMask;
    uint32_t colour;
    uint32_t stored;    // the element written
    uint32_t readBack;  // the colour the element decodes to
};

TEST(CanvasTest, EveryPixelFormatEncodesAndDecodes) {
    // For 16 bits the red mask picks the layout. In 5-6-5, 0x102040 packs as 2 << 11 | 8 << 5 | 8
    // = 0x1108; in 5-5-5 green keeps five bits, giving 2 << 10 | 4 << 5 | 8 = 0x0888. Dropped low
    // bits read back as zeros, so white returns as 0xF8FCF8. Eight-bit elements read back as the
    // element, not as a colour.
    const FormatCase cases[] = {
        {"32 bits", 32, 0, 0x123456, 0x123456, 0x123456},
        {"24 bits", 24, 0, 0x123456, 0x123456, 0x123456},
        {"25 bits as 24", 25, 0, 0xABCDEF, 0xABCDEF, 0xABCDEF},
        {"16 bits 5-6-5", 16, 0xF800, 0xFFFFFF, 0xFFFF, 0xF8FCF8},
        {"16 bits 5-6-5 channels", 16, 0xF800, 0x102040, 0x1108, 0x102040},
        {"16 bits 5-5-5", 16, 0x7C00, 0xFFFFFF, 0x7FFF, 0xF8F8F8},
        {"15 bits 5-5-5 channels", 15, 0x7C00, 0x102040, 0x0888, 0x102040},
        {"8 bits white", 8, 0, 0xFFFFFF, 0x3D, 0x3D},
        {"8 bits grey", 8, 0, 0x404040, 0x30, 0x30},
    };
    for (const FormatCase& c : cases) {
        MemoryCanvas canvas(4, 3, c.bitCount, c.redMask);
        canvas.activate();
        ASSERT_EQ(canvas.lock(), 0) << c.name;
        canvas.plotAt(2, 1, c.colour);
        canvas.unlock();
        EXPECT_EQ(canvas.element(2, 1), c.stored) << c.name;
        EXPECT_EQ(canvas.colourAt(2, 1), c.readBack) << c.name;
        // The neighbours on both sides must stay zero, which catches a store wider than the
        // element or at the wrong offset.
        EXPECT_EQ(canvas.element(1, 1), 0u) << c.name;
        EXPECT_EQ(canvas.element(3, 1), 0u) << c.name;
    }
}

TEST(CanvasTest, TwentyFourBitPixelsAreThreeBytesInMemoryOrder) {
    MemoryCanvas canvas(3, 1, 24);
    canvas.activate();
    canvas.lock();
    // This pixel occupies bytes 3 to 5; a four-byte store would spill into the pixel after it.
    canvas.plotAt(1, 0, 0x112233);
    canvas.unlock();
    EXPECT_EQ(canvas.element(0, 0), 0u);
    EXPECT_EQ(canvas.element(1, 0), 0x112233u);
    EXPECT_EQ(canvas.element(2, 0), 0u);
}

TEST(CanvasTest, EightBitReadSignExtends) {
    MemoryCanvas canvas(2, 2, 8);
    canvas.setElement(1, 1, 0x80);
    // The byte is read as signed, so 0x80 and above fill the upper 24 bits with ones.
    EXPECT_EQ(canvas.colourAt(1, 1), 0xFFFFFF80u);
    canvas.setElement(0, 1, 0x7F);
    EXPECT_EQ(canvas.colourAt(0, 1), 0x7Fu);
}

TEST(CanvasTest, UnknownSixteenBitMaskDrawsNothing) {
    MemoryCanvas canvas(2, 2, 16, 0x001F);
    canvas.activate();
    EXPECT_EQ(canvas.lock(), 0);
    canvas.plotAt(0, 0, 0xFFFFFF);
    // The result of a read arrives in cursor.colour. With no usable format it is 0xDEADBEEF,
    // unlike a clipped read, which gives 0.
    canvas.get(canvas, canvas.cursor);
    EXPECT_EQ(canvas.cursor.colour, 0xDEADBEEFu);
    canvas.unlock();
    EXPECT_EQ(canvas.element(0, 0), 0u);
}

TEST(CanvasTest, RowPitchWiderThanTheCanvasKeepsRowsApart) {
    MemoryCanvas canvas(3, 2, 32, 0, 5);
    canvas.activate();
    canvas.lock();
    canvas.plotAt(0, 1, 0xABCDEF);
    canvas.unlock();
    // Row offsets count elements, not bytes: row 1 starts at element 5 although the canvas is 3
    // wide.
    EXPECT_EQ(canvas.cursor.rowOffsets[1], 5);
    EXPECT_EQ(canvas.element(0, 1), 0xABCDEFu);
    EXPECT_EQ(canvas.element(0, 0), 0u);
}

TEST(CanvasTest, PixelOperationsDoNothingOutsideAPass) {
    MemoryCanvas canvas(2, 2);
    EXPECT_EQ(canvas.lock(), 3) << "an inactive canvas refuses to lock";
    canvas.activate();
    canvas.lock();
    canvas.unlock();
    canvas.plotAt(0, 0, 0xFFFFFF);
    EXPECT_EQ(canvas.element(0, 0), 0u);
    canvas.get(canvas, canvas.cursor);
    EXPECT_EQ(canvas.cursor.colour, 0xDEADBEEFu);
}

TEST(CanvasTest, PixelsOutsideTheCanvasAreClipped) {
    MemoryCanvas canvas(2, 2);
    canvas.activate();
    canvas.lock();
    for (Point p : {Point{-1, 0}, Point{2, 0}, Point{0, -1}, Point{0, 2}}) canvas.plotAt(p.x, p.y, 0xFFFFFF);
    canvas.cursor.x = 5;
    canvas.get(canvas, canvas.cursor);
    EXPECT_EQ(canvas.cursor.colour, 0u);
    canvas.unlock();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(canvas.element(x, y), 0u);
}

TEST(CanvasTest, BlendWeighsTheExistingPixelByTheParameter) {
    // At parameter 128 the existing byte weighs 128/256 and the drawn one 127/256, each rounded
    // down: 255 gives 127 (0x7F) from below and 126 (0x7E) from above.
    struct Case {
        uint32_t below, drawn, mixed;
    } cases[] = {
        {0x000000, 0xFFFFFF, 0x7E7E7E},
        {0xFFFFFF, 0x000000, 0x7F7F7F},
        {0x01000000, 0x02000000, 0x03000000},  // byte 3 adds up
    };
    for (const Case& c : cases) {
        MemoryCanvas canvas(1, 1);
        canvas.activate();
        canvas.setElement(0, 0, c.below);
        canvas.lock();
        // The mode is set after locking because unlock returns it to Normal.
        canvas.setDrawMode(DrawMode::Blend, 128);
        canvas.plotAt(0, 0, c.drawn);
        EXPECT_EQ(canvas.cursor.colour, c.drawn) << "the cursor colour is restored";
        canvas.unlock();
        EXPECT_EQ(canvas.element(0, 0), c.mixed) << std::hex << c.below << " under " << c.drawn;
    }
}

TEST(CanvasTest, XorInvertsAndUnlockFallsBackToNormal) {
    MemoryCanvas canvas(1, 1);
    canvas.activate();
    canvas.setElement(0, 0, 0x0F0F0F);
    canvas.lock();
    canvas.setDrawMode(DrawMode::Xor, 7);
    canvas.plotAt(0, 0, 0xFFFFFF);
    EXPECT_EQ(canvas.element(0, 0), 0xF0F0F0u);
    canvas.unlock();
    canvas.lock();
    canvas.plotAt(0, 0, 0x123456);
    canvas.unlock();
    EXPECT_EQ(canvas.element(0, 0), 0x123456u);
    // Unlock resets the mode but leaves its parameter in place.
    EXPECT_EQ(canvas.modeParam, 7);
}

TEST(CanvasTest, PresentingEndsThePassAndNeedsAnActiveCanvas) {
    MemoryCanvas canvas(4, 4);
    canvas.activate();
    canvas.lock();
    EXPECT_EQ(canvas.presentRect(1, 1, 3, 3), 0);
    canvas.plotAt(0, 0, 0xFFFFFF);
    EXPECT_EQ(canvas.element(0, 0), 0u) << "presentRect unlocks";
    canvas.deactivate();
    // Code 1 reports the inactive canvas, and the refused call adds no entry to the presented
    // list.
    EXPECT_EQ(canvas.presentRect(0, 0, 4, 4), 1);
    ASSERT_EQ(canvas.presented.size(), 1u);
    EXPECT_EQ(canvas.presented[0], (Rect{1, 1, 3, 3}));
}

}  // namespace
