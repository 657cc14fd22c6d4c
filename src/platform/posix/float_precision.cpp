#include "platform/float_precision.h"

#include <xmmintrin.h>

// Linux starts every thread with the x87 unit at 64-bit precision, and hosts leave it there; the SSE modes are
// the host's choice.
FloatPrecisionGuard::FloatPrecisionGuard() : savedControlWord(0), savedSseControl(_mm_getcsr()) {
    if (savedSseControl & kSseNonStandardModes) _mm_setcsr(savedSseControl & ~kSseNonStandardModes);
}

FloatPrecisionGuard::~FloatPrecisionGuard() {
    if (savedSseControl & kSseNonStandardModes) _mm_setcsr(savedSseControl);
}
