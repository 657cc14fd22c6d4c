#pragma once

#include <cstdint>

// Zero-terminated byte texts in caller-owned buffers; no routine is told a destination's size.

void copyText(char* destination, const char* source);
// At most n characters of source, always terminated.
void copyTextN(char* destination, const char* source, uint32_t n);
void appendText(char* text, const char* source);
uint32_t textLength(const char* text);
// Deletes one character; a position at the terminator changes nothing.
void removeCharAt(char* text, uint16_t position);
// Inserts at position, padding with blanks first when the text is shorter.
void insertCharAt(char* text, char character, uint16_t position);
void insertTextAt(char* text, const char* source, uint16_t position);

// Number formatting writes magnitudes only and truncates; the callers add signs.

// Magnitude without leading zeros in radix 2, 10 or 16; returns 1 when value was negative.
int intToText(int32_t value, char* text, int radix);
// Magnitude as exactly width digits; returns 1 when value was negative.
int intToDigits(int32_t value, char* text, uint8_t width, int radix);
// Exactly width decimal digits, or "oo" above 4,000,000,000; width 0 writes nothing at all.
void uintToDigits(uint32_t value, char* text, uint8_t width);
// Magnitude with decimals digits after the point, truncated.
void floatToText(char* text, uint8_t decimals, float value);
// A step as a percentage with one decimal; negative steps mean a centred control of -steps steps.
void percentText(char* text, int32_t value, int32_t steps);
