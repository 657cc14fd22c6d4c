#pragma once

#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <memory>

#include "editor/canvas.h"
#include "editor/rect.h"

// Init status codes.
constexpr int32_t kCanvasNoDirectDraw = 5;
constexpr int32_t kCanvasNoCooperation = 4;
constexpr int32_t kCanvasNoPrimary = 0x1001;
constexpr int32_t kCanvasNoOffscreen = 0x1002;

// Draws into an off-screen DirectDraw surface of the canvas's size and blits changed rectangles to
// the primary surface, clipped to the window. Above scale 1 each rectangle is first blown up into a
// second off-screen surface of the window's size, which DirectDraw then blits unstretched: its own
// stretching need not repeat pixels exactly.
class DDrawCanvas : public Canvas {
public:
    DDrawCanvas() = default;
    ~DDrawCanvas() override { release(); }

    int32_t init(HWND window, int32_t canvasWidth, int32_t canvasHeight, int32_t windowScale = 1);
    void release();

    int32_t lock() override;
    int32_t unlock() override;
    int32_t presentRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void deactivate() override;

private:
    void clearOffscreen();
    void buildRowTable();
    // Copies area of the drawn surface into the window-sized one, each pixel as a block.
    bool blowUp(const Rect& area);

    std::unique_ptr<int32_t[]> rowTable;
    int32_t pitchPixels = 0;
    int32_t rowTablePitch = 0;
    IDirectDrawSurface* primary = nullptr;
    IDirectDrawClipper* clipper = nullptr;
    IDirectDrawSurface* offscreen = nullptr;
    IDirectDrawSurface* scaledSurface = nullptr;  // null at scale 1
    IDirectDraw* directDraw = nullptr;
    DDSURFACEDESC surfaceDesc{};
};
