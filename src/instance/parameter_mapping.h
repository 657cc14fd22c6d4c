#pragma once

#include <cmath>

// Host float to step: trunc((steps - 1) * value + 0.5) in single precision, so half steps round up.
// Values outside 0..1 (and NaN) are held to the ends of the range.
inline int hostValueToStep(float value, int steps) {
    if (!(value > 0.0f)) return 0;
    if (value > 1.0f) value = 1.0f;
    const float scaled = static_cast<float>(steps - 1) * value;
    return static_cast<int>(std::trunc(scaled + 0.5f));
}

// Step to host float: both operands in single precision, so every step maps back to itself.
inline float stepToHostValue(int step, int steps) { return static_cast<float>(step) / static_cast<float>(steps - 1); }
