#pragma once

#include <cstdint>

// Sets the x87 unit of the calling thread to 64-bit (extended) precision, and its SSE unit to round to nearest
// without flushing denormals to zero, for the guard's lifetime, and restores the caller's settings afterwards:
// hosts may call in from threads that run at 53 bits or that flush denormals (docs/numerics.md).
class FloatPrecisionGuard {
public:
    FloatPrecisionGuard();
    ~FloatPrecisionGuard();
    FloatPrecisionGuard(const FloatPrecisionGuard&) = delete;
    FloatPrecisionGuard& operator=(const FloatPrecisionGuard&) = delete;

private:
    [[maybe_unused]] uint16_t savedControlWord;  // unused where the unit always runs at extended precision
    uint32_t savedSseControl;
};

// The SSE control bits the guard clears: flush to zero, denormals are zero, and the rounding mode.
constexpr uint32_t kSseNonStandardModes = 0x8000 | 0x0040 | 0x6000;
