/*
 * Stores a program's name and step bytes, with a spare byte standing in for missing values.
 */
#include "patch/program.h"

#include <new>

#include "util/text_format.h"

void Program::setName(const char* text) { copyTextN(nameText, text, kMaxNameLength); }

uint8_t& Program::value(uint32_t index) { return values && index < valueCount ? values[index] : fallback; }

uint8_t Program::value(uint32_t index) const { return values && index < valueCount ? values[index] : fallback; }

void Program::allocate(uint32_t count) {
    values.reset(new (std::nothrow) uint8_t[count]);
    // Without memory the count is 0 and every index reaches the fallback.
    valueCount = values ? count : 0;
}
