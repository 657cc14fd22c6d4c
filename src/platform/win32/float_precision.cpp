#include "platform/float_precision.h"

#include <xmmintrin.h>

namespace {

// Precision control field of the x87 control word; both bits set select the 64-bit significand.
constexpr uint16_t kPrecisionControl = 0x0300;

uint16_t readControlWord() {
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

void writeControlWord(uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

}  // namespace

FloatPrecisionGuard::FloatPrecisionGuard() : savedControlWord(readControlWord()), savedSseControl(_mm_getcsr()) {
    if ((savedControlWord & kPrecisionControl) != kPrecisionControl)
        writeControlWord(savedControlWord | kPrecisionControl);
    if (savedSseControl & kSseNonStandardModes) _mm_setcsr(savedSseControl & ~kSseNonStandardModes);
}

FloatPrecisionGuard::~FloatPrecisionGuard() {
    if ((savedControlWord & kPrecisionControl) != kPrecisionControl) writeControlWord(savedControlWord);
    if (savedSseControl & kSseNonStandardModes) _mm_setcsr(savedSseControl);
}
