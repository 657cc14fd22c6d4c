#pragma once

#include <cstdint>

// Seam for the presentations (memory, X11, DirectDraw): a subclass owns the pixel memory; its lock
// points cursor.pixels / cursor.rowOffsets at it and calls selectPixelFormat, its unlock calls
// dropPixelFormat, and presentRect copies a rectangle to the screen at (originX, originY).
// The pixel operations drop writes outside (width, height) and read those pixels as 0.

// One pixel operation's argument: where to read or write and the colour written or just read.
struct PixelCursor {
    uint8_t* pixels = nullptr;
    int32_t* rowOffsets = nullptr;  // row y starts at element y * pitch
    uint32_t colour = 0;
    int32_t x = 0;
    int32_t y = 0;
};

class Canvas;
using PixelOperation = void (*)(Canvas& canvas, PixelCursor& cursor);

enum class DrawMode : int32_t { Normal = 0, Blend = 1, Xor = 4 };
enum class BevelStyle : int32_t { Pillow = 0, Raised = 1, Sunken = 2, Cushion = 3 };

// The raw write and read of a pixel format; false when the format is one the editor cannot draw.
bool pixelFormatOperations(int32_t bitCount, uint32_t redMask, PixelOperation& put, PixelOperation& get);

class Canvas {
public:
    Canvas();
    virtual ~Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    virtual int32_t lock() { return 0; }
    virtual int32_t unlock() { return 0; }
    virtual int32_t presentRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void deactivate() { active = false; }
    virtual void activate() { active = true; }

    void setDrawMode(DrawMode mode, int32_t param);
    // Chooses put and get for the locked memory and resets the mode to Normal; false leaves none.
    bool selectPixelFormat(int32_t bitCount, uint32_t redMask);
    // Until the next selectPixelFormat, writes do nothing and reads give 0xDEADBEEF.
    void dropPixelFormat();

    // Drawing primitives; each pixel goes through plot, so they honour the drawing mode.
    void drawGlyph(int32_t x, int32_t y, uint8_t code, uint32_t foreground, uint32_t background, bool opaque);
    void drawText(int32_t x, int32_t y, int32_t advance, const char* text, uint32_t foreground, uint32_t background,
                  bool opaque);
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
    void drawRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool fill, uint32_t colour);
    void shadedBox(int32_t boxWidth, int32_t boxHeight, int32_t right, int32_t bottom, uint32_t colour,
                   int32_t leftShade, int32_t rightShade, int32_t topShade, int32_t bottomShade);
    void bevelBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t light, int32_t dark, BevelStyle style,
                  uint32_t colour);

    void plotAt(int32_t x, int32_t y, uint32_t colour) {
        cursor.x = x;
        cursor.y = y;
        cursor.colour = colour;
        plot(*this, cursor);
    }

    // Pixel operations of the current format and mode.
    PixelOperation plot;
    PixelOperation put;
    PixelOperation get;
    PixelCursor cursor;

    // Window placement on the screen, refreshed before every paint, redraw and gesture.
    int32_t originX = 0;
    int32_t originY = 0;

    int32_t modeParam = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Window pixels per canvas pixel along each axis: the window is scale times the canvas and shows
    // each pixel as a block. Drawing, presentRect and the controls all stay in canvas pixels.
    int32_t scale = 1;
    bool active = false;
};

// The colour with shade (factor & 0xFF) applied to bytes 0 to 2.
uint32_t scaleColour(uint32_t colour, int32_t factor);

// Rewrites a label in place into the font's narrow digits and capitals.
void toNarrowGlyphs(char* text);
