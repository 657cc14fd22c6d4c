#include "platform/float_precision.h"

// Linux starts every thread with the x87 unit at 64-bit precision, and hosts leave it there.
FloatPrecisionGuard::FloatPrecisionGuard() : savedControlWord(0) {}

FloatPrecisionGuard::~FloatPrecisionGuard() {}
