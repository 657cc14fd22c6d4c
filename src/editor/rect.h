#pragma once

#include <algorithm>
#include <cstdint>

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// Covers (left, top) to (right - 1, bottom - 1); hit tests and intersection include right and bottom.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    void offset(int32_t dx, int32_t dy) {
        left += dx;
        top += dy;
        right += dx;
        bottom += dy;
    }
    bool intersects(const Rect& o) const {
        return !(o.left > right || o.right < left || o.top > bottom || o.bottom < top);
    }
    bool contains(Point p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
    bool isEmpty() const { return !(left < right && top < bottom); }
    void unite(const Rect& o) {
        if (o.isEmpty()) return;
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
    }
    bool operator==(const Rect&) const = default;
};
