#pragma once

#include <cstdint>

// A millisecond counter that wraps at 2^32; only differences between readings mean anything.
uint32_t tickCountMilliseconds();

void sleepMilliseconds(uint32_t milliseconds);
