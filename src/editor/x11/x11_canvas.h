#pragma once

#include <memory>

#include "editor/canvas.h"
#include "editor/x11/x11_window.h"

// Draws into client memory in the window visual's pixel format and puts changed rectangles
// into the window; the server keeps no copy, so every expose is answered from this memory.
// Above scale 1 a second image of the window's size takes each rectangle blown up before it is put.
class X11Canvas : public Canvas {
public:
    explicit X11Canvas(X11Window& window) : target(window) {}
    ~X11Canvas() override;

    // False when the visual's format has no image form.
    bool init();

    int32_t lock() override;
    int32_t unlock() override;
    int32_t presentRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void deactivate() override;

private:
    X11Window& target;
    XImage* image = nullptr;
    // The window-sized image; null at scale 1, where image is put itself.
    XImage* scaledImage = nullptr;
    std::unique_ptr<int32_t[]> rowTable;
    int32_t bitCount = 0;
    uint32_t redMask = 0;
};
