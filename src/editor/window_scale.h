#pragma once

#include <cstdint>

#include "editor/rect.h"

// The editor's window shows every canvas pixel as a scale × scale block of window pixels, so the
// picture stays sharp on high-density screens; scale is a whole number from 1 to kMaxWindowScale.
constexpr int32_t kMaxWindowScale = 3;

// The nearest whole scale to a host's or desktop's factor, within 1 to kMaxWindowScale; 0 for a
// factor that says nothing (not above 0, or not a number).
int32_t nearestWindowScale(double factor);
// A user's scale text: exactly "1", "2" or "3"; 0 for anything else, null included.
int32_t windowScaleFromText(const char* text);

// value / scale rounded toward minus infinity, so that points left of or above the window stay outside.
int32_t floorDivide(int32_t value, int32_t scale);
// The canvas pixel under a window point.
Point canvasPoint(Point window, int32_t scale);
// The canvas pixels that cover a window area, partly covered ones included.
Rect canvasArea(const Rect& window, int32_t scale);
// The window pixels that show a canvas area.
Rect windowArea(const Rect& canvas, int32_t scale);
