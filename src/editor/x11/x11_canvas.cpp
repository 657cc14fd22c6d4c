#include "editor/x11/x11_canvas.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include <X11/Xutil.h>

#include "editor/scaled_pixels.h"
#include "editor/window_scale.h"

namespace {

// An image with calloc'd pixels in the window's format, in this machine's byte order; null on failure.
XImage* createImage(const X11Window& window, int32_t imageWidth, int32_t imageHeight) {
    XImage* image = XCreateImage(window.display, window.visual, static_cast<unsigned>(window.depth), ZPixmap, 0,
                                 nullptr, static_cast<unsigned>(imageWidth), static_cast<unsigned>(imageHeight), 32, 0);
    if (!image) return nullptr;
    image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * imageHeight, 1));
    if (!image->data) {
        XDestroyImage(image);
        return nullptr;
    }
    // Pixels are written in this machine's order; Xlib swaps them for a server of the other order.
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return image;
}

PixelRows rowsOf(XImage& image) { return {reinterpret_cast<uint8_t*>(image.data), image.bytes_per_line}; }

}  // namespace

X11Canvas::~X11Canvas() {
    deactivate();
    // An image owns its calloc'd pixels; destroying it needs no server.
    if (image) XDestroyImage(image);
    if (scaledImage) XDestroyImage(scaledImage);
}

bool X11Canvas::init() {
    scale = target.scale;
    width = target.width / scale;
    height = target.height / scale;
    image = createImage(target, width, height);
    if (!image) return false;
    if (scale > 1) {
        scaledImage = createImage(target, target.width, target.height);
        if (!scaledImage) return false;
    }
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
    if (!image) return 2;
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
    if (!image) return 1;
    unlock();
    if (!active) return 1;
    // Callers may pass any rectangle; XPutImage takes unsigned sizes inside the image.
    left = std::clamp(left, 0, width);
    right = std::clamp(right, 0, width);
    top = std::clamp(top, 0, height);
    bottom = std::clamp(bottom, 0, height);
    if (left >= right || top >= bottom) return 0;
    if (!target.usable()) return 1;
    const Rect area{left, top, right, bottom};
    XImage* shown = image;
    if (scaledImage) {
        copyScaledPixels(rowsOf(*image), rowsOf(*scaledImage), image->bits_per_pixel / 8, area, scale);
        shown = scaledImage;
    }
    const Rect onWindow = windowArea(area, scale);
    XPutImage(target.display, target.window, target.gc, shown, onWindow.left, onWindow.top, onWindow.left, onWindow.top,
              static_cast<unsigned>(onWindow.width()), static_cast<unsigned>(onWindow.height()));
    XFlush(target.display);
    return 0;
}

void X11Canvas::deactivate() {
    Canvas::deactivate();
    dropPixelFormat();
}
