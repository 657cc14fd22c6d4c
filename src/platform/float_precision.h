#pragma once

#include <cstdint>

// Sets the x87 unit of the calling thread to 64-bit (extended) precision for the guard's lifetime and
// restores the caller's setting afterwards: hosts may call in from threads that run at 53 bits
// (docs/numerics.md).
class FloatPrecisionGuard {
public:
    FloatPrecisionGuard();
    ~FloatPrecisionGuard();
    FloatPrecisionGuard(const FloatPrecisionGuard&) = delete;
    FloatPrecisionGuard& operator=(const FloatPrecisionGuard&) = delete;

private:
    [[maybe_unused]] uint16_t savedControlWord;  // unused where the unit always runs at extended precision
};
