#pragma once

// Four-point cubic between y0 (x = 0) and y1 (x = 1), its coefficients worked out once in extended
// precision. For the step table's entries a double holds each of them exactly (a test walks them all).
struct CubicSegment {
    double y0, c1, c2, c3;

    long double at(long double x) const { return y0 + x * (c1 + x * (c2 + x * c3)); }
};

// The process-wide minimum-phase band-limited step, stored as the residual 2·(1 - step).
class BlepTable {
public:
    static constexpr int kLength = 128;
    static constexpr int kGuard = 2;  // copies of the end entries on either side for the 4-point reader

    // Entry 0 of the table; the first call builds it, later calls ignore their arguments.
    static const float* get(int zeroCrossings, int oversampling);

    // The cubic from entry i to entry i + 1 at index i, for i from -1 to kLength - 1.
    static const CubicSegment* segments(int zeroCrossings, int oversampling);
};
