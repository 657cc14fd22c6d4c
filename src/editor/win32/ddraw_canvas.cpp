#include "editor/win32/ddraw_canvas.h"

#include <algorithm>
#include <cstring>

#include "editor/scaled_pixels.h"
#include "editor/window_scale.h"

namespace {

template <typename Interface>
void releaseInterface(Interface*& object) {
    if (object) object->Release();
    object = nullptr;
}

}  // namespace

int32_t DDrawCanvas::init(HWND window, int32_t canvasWidth, int32_t canvasHeight, int32_t windowScale) {
    deactivate();
    cursor.pixels = nullptr;
    cursor.rowOffsets = nullptr;
    width = canvasWidth;
    height = canvasHeight;
    scale = windowScale;
    if (FAILED(DirectDrawCreate(nullptr, &directDraw, nullptr))) {
        directDraw = nullptr;
        return kCanvasNoDirectDraw;
    }
    std::memset(&surfaceDesc, 0, sizeof surfaceDesc);
    surfaceDesc.dwSize = sizeof surfaceDesc;
    if (FAILED(directDraw->SetCooperativeLevel(window, DDSCL_NORMAL | DDSCL_NOWINDOWCHANGES)))
        return kCanvasNoCooperation;

    surfaceDesc.dwFlags = DDSD_CAPS;
    surfaceDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (FAILED(directDraw->CreateSurface(&surfaceDesc, &primary, nullptr))) {
        primary = nullptr;
        release();
        return kCanvasNoPrimary;
    }
    // No pixel format given: the surface takes the display's.
    surfaceDesc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    surfaceDesc.dwHeight = static_cast<DWORD>(height);
    surfaceDesc.dwWidth = static_cast<DWORD>(width);
    surfaceDesc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    if (FAILED(directDraw->CreateSurface(&surfaceDesc, &offscreen, nullptr))) {
        offscreen = nullptr;
        release();
        return kCanvasNoOffscreen;
    }
    if (scale > 1) {
        surfaceDesc.dwHeight = static_cast<DWORD>(height * scale);
        surfaceDesc.dwWidth = static_cast<DWORD>(width * scale);
        if (FAILED(directDraw->CreateSurface(&surfaceDesc, &scaledSurface, nullptr))) {
            scaledSurface = nullptr;
            release();
            return kCanvasNoOffscreen;
        }
    }
    // Without a clipper presenting still works, only unclipped; so these results do not matter.
    if (SUCCEEDED(directDraw->CreateClipper(0, &clipper, nullptr))) {
        clipper->SetHWnd(0, window);
        primary->SetClipper(clipper);
    } else {
        clipper = nullptr;
    }

    activate();
    lock();
    unlock();
    if (primary && active) presentRect(0, 0, width, height);
    buildRowTable();
    clearOffscreen();
    return 0;
}

void DDrawCanvas::release() {
    deactivate();
    rowTable.reset();
    rowTablePitch = 0;
    cursor.rowOffsets = nullptr;
    cursor.pixels = nullptr;
    releaseInterface(scaledSurface);
    releaseInterface(offscreen);
    releaseInterface(primary);
    releaseInterface(clipper);
    releaseInterface(directDraw);
}

int32_t DDrawCanvas::lock() {
    if (!active) return 3;
    if (!offscreen) return 2;
    if (offscreen->IsLost() == DDERR_SURFACELOST) {
        if (FAILED(offscreen->Restore())) return 1;
        clearOffscreen();
    }
    directDraw->GetDisplayMode(&surfaceDesc);
    const DDPIXELFORMAT display = surfaceDesc.ddpfPixelFormat;
    if (FAILED(offscreen->Lock(nullptr, &surfaceDesc, DDLOCK_WAIT | DDLOCK_NOSYSLOCK, nullptr))) return 4;

    // A display below 8 bits per pixel has no byte-sized element; its rows are counted in bytes.
    const int32_t displayBytes = static_cast<int32_t>(display.dwRGBBitCount / 8);
    pitchPixels = surfaceDesc.lPitch / (displayBytes > 0 ? displayBytes : 1);
    // A surface that came back with another pitch would send the old row table past its memory.
    if (rowTable && pitchPixels != rowTablePitch) buildRowTable();
    cursor.pixels = static_cast<uint8_t*>(surfaceDesc.lpSurface);
    cursor.rowOffsets = rowTable.get();
    selectPixelFormat(static_cast<int32_t>(surfaceDesc.ddpfPixelFormat.dwRGBBitCount),
                      surfaceDesc.ddpfPixelFormat.dwRBitMask);
    return 0;
}

int32_t DDrawCanvas::unlock() {
    dropPixelFormat();
    return offscreen ? static_cast<int32_t>(offscreen->Unlock(nullptr)) : 0;
}

int32_t DDrawCanvas::presentRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!primary || !offscreen) return 1;
    unlock();
    if (!active) return 1;
    if (!scaledSurface) {
        RECT destination{originX + left, originY + top, originX + right, originY + bottom};
        RECT source{left, top, right, bottom};
        return static_cast<int32_t>(primary->Blt(&destination, offscreen, &source, DDBLT_WAIT, nullptr));
    }
    const Rect area{std::clamp(left, 0, width), std::clamp(top, 0, height), std::clamp(right, 0, width),
                    std::clamp(bottom, 0, height)};
    if (area.isEmpty()) return 0;
    if (!blowUp(area)) return 1;
    const Rect shown = windowArea(area, scale);
    RECT destination{originX + shown.left, originY + shown.top, originX + shown.right, originY + shown.bottom};
    RECT source{shown.left, shown.top, shown.right, shown.bottom};
    return static_cast<int32_t>(primary->Blt(&destination, scaledSurface, &source, DDBLT_WAIT, nullptr));
}

bool DDrawCanvas::blowUp(const Rect& area) {
    // A lost window-sized surface is filled again by this and later presents.
    if (scaledSurface->IsLost() == DDERR_SURFACELOST && FAILED(scaledSurface->Restore())) return false;
    DDSURFACEDESC drawn{};
    drawn.dwSize = sizeof drawn;
    if (FAILED(offscreen->Lock(nullptr, &drawn, DDLOCK_WAIT | DDLOCK_NOSYSLOCK | DDLOCK_READONLY, nullptr)))
        return false;
    DDSURFACEDESC shown{};
    shown.dwSize = sizeof shown;
    if (FAILED(scaledSurface->Lock(nullptr, &shown, DDLOCK_WAIT | DDLOCK_NOSYSLOCK | DDLOCK_WRITEONLY, nullptr))) {
        offscreen->Unlock(nullptr);
        return false;
    }
    const auto elementBytes = static_cast<int32_t>(drawn.ddpfPixelFormat.dwRGBBitCount / 8);
    copyScaledPixels({static_cast<uint8_t*>(drawn.lpSurface), static_cast<int32_t>(drawn.lPitch)},
                     {static_cast<uint8_t*>(shown.lpSurface), static_cast<int32_t>(shown.lPitch)}, elementBytes, area,
                     scale);
    scaledSurface->Unlock(nullptr);
    offscreen->Unlock(nullptr);
    return true;
}

void DDrawCanvas::deactivate() {
    Canvas::deactivate();
    dropPixelFormat();
}

void DDrawCanvas::clearOffscreen() {
    DDBLTFX effects;
    std::memset(&effects, 0, sizeof effects);
    effects.dwSize = sizeof effects;
    effects.dwFillColor = 0;
    offscreen->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects);
}

void DDrawCanvas::buildRowTable() {
    rowTable = std::make_unique<int32_t[]>(static_cast<size_t>(height > 0 ? height : 0));
    for (int32_t y = 0; y < height; ++y) rowTable[y] = pitchPixels * y;
    rowTablePitch = pitchPixels;
}
