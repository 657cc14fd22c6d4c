#include "editor/window_scale.h"

#include <algorithm>
#include <cmath>

int32_t nearestWindowScale(double factor) {
    if (!(factor > 0)) return 0;
    if (factor >= kMaxWindowScale) return kMaxWindowScale;
    return std::max(1, static_cast<int32_t>(std::lround(factor)));
}

int32_t windowScaleFromText(const char* text) {
    if (!text || text[0] < '1' || text[0] > '0' + kMaxWindowScale || text[1] != '\0') return 0;
    return text[0] - '0';
}

int32_t floorDivide(int32_t value, int32_t scale) {
    const int32_t quotient = value / scale;
    return quotient * scale > value ? quotient - 1 : quotient;
}

Point canvasPoint(Point window, int32_t scale) { return {floorDivide(window.x, scale), floorDivide(window.y, scale)}; }

Rect canvasArea(const Rect& window, int32_t scale) {
    return {floorDivide(window.left, scale), floorDivide(window.top, scale), -floorDivide(-window.right, scale),
            -floorDivide(-window.bottom, scale)};
}

Rect windowArea(const Rect& canvas, int32_t scale) {
    return {canvas.left * scale, canvas.top * scale, canvas.right * scale, canvas.bottom * scale};
}
