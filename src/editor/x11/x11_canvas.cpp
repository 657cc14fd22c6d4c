#include "editor/x11/x11_canvas.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include <X11/Xutil.h>

X11Canvas::~X11Canvas() {
    deactivate();
    // The image owns its calloc'd pixels; destroying it needs no server.
    if (image) XDestroyImage(image);
}

bool X11Canvas::init() {
    width = target.width;
    height = target.height;
    image = XCreateImage(target.display, target.visual, static_cast<unsigned>(target.depth), ZPixmap, 0, nullptr,
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image) return false;
    image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * height, 1));
    if (!image->data) return false;
    // Pixels are written in this machine's order; Xlib swaps them for a server of the other order.
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const int32_t pitchPixels = image->bytes_per_line / std::max(image->bits_per_pixel / 8, 1);
    rowTable = std::make_unique<int32_t[]>(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) rowTable[y] = pitchPixels * y;
    bitCount = image->bits_per_pixel;
    redMask = static_cast<uint32_t>(target.visual->red_mask);
    activate();
    return true;
}

int32_t X11Canvas::lock() {
    if (!active) return 3;
    if (!image || !image->data) return 2;
    cursor.pixels = reinterpret_cast<uint8_t*>(image->data);
    cursor.rowOffsets = rowTable.get();
    selectPixelFormat(bitCount, redMask);
    return 0;
}

int32_t X11Canvas::unlock() {
    dropPixelFormat();
    return 0;
}

int32_t X11Canvas::presentRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!image || !image->data) return 1;
    unlock();
    if (!active) return 1;
    // Callers may pass any rectangle; XPutImage takes unsigned sizes inside the image.
    left = std::clamp(left, 0, width);
    right = std::clamp(right, 0, width);
    top = std::clamp(top, 0, height);
    bottom = std::clamp(bottom, 0, height);
    if (left >= right || top >= bottom) return 0;
    if (!target.usable()) return 1;
    XPutImage(target.display, target.window, target.gc, image, left, top, left, top,
              static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
    XFlush(target.display);
    return 0;
}

void X11Canvas::deactivate() {
    Canvas::deactivate();
    dropPixelFormat();
}
