#pragma once

#include <cstdint>

// The calling thread's x87 control word; a plug-in must hand it back as it found it.
inline uint16_t x87ControlWord() {
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}
