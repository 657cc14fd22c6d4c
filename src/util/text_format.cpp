#include "util/text_format.h"

#include <cmath>

#include "util/power.h"

namespace {

constexpr uint32_t kInfiniteAbove = 4000000000u;
constexpr char kHexDigits[] = "0123456789ABCDEF";

uint32_t magnitude(int32_t value) {
    // The negation of the most negative value reads as 2147483648.
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// Writes the low width digits of value in radix 2 or 16, most significant first, terminated.
void writePowerOfTwoDigits(uint32_t value, char* text, uint32_t width, uint32_t bitsPerDigit) {
    const uint32_t mask = (1u << bitsPerDigit) - 1u;
    for (uint32_t i = 0; i < width; ++i) {
        const uint32_t shift = (width - 1u - i) * bitsPerDigit;
        text[i] = shift < 32u ? kHexDigits[(value >> shift) & mask] : '0';
    }
    text[width] = '\0';
}

// Makes room for count characters at position, padding a shorter text with blanks first.
void openGap(char* text, uint16_t position, uint32_t count) {
    uint32_t length = 0;
    while (length < position && text[length] != '\0') ++length;
    if (length < position) {
        for (; length < position; ++length) text[length] = ' ';
        text[position] = '\0';
    }
    const uint32_t end = position + textLength(text + position);
    for (uint32_t i = end + 1; i-- > position;) text[i + count] = text[i];
}

}  // namespace

void copyText(char* destination, const char* source) {
    while ((*destination++ = *source++) != '\0') {
    }
}

void copyTextN(char* destination, const char* source, uint32_t n) {
    uint32_t i = 0;
    for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
    destination[i] = '\0';
}

void appendText(char* text, const char* source) { copyText(text + textLength(text), source); }

uint32_t textLength(const char* text) {
    uint32_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

void removeCharAt(char* text, uint16_t position) {
    if (text[position] == '\0') return;
    for (char* p = text + position; (p[0] = p[1]) != '\0'; ++p) {
    }
}

void insertCharAt(char* text, char character, uint16_t position) {
    openGap(text, position, 1);
    text[position] = character;
}

void insertTextAt(char* text, const char* source, uint16_t position) {
    const uint32_t count = textLength(source);
    openGap(text, position, count);
    for (uint32_t i = 0; i < count; ++i) text[position + i] = source[i];
}

int intToText(int32_t value, char* text, int radix) {
    char digits[33];
    const uint32_t amount = magnitude(value);
    if (radix == 16) writePowerOfTwoDigits(amount, digits, 8, 4);
    else if (radix == 2) writePowerOfTwoDigits(amount, digits, 32, 1);
    else uintToDigits(amount, digits, 10);
    const char* first = digits;
    while (first[0] == '0' && first[1] != '\0') ++first;
    copyText(text, first);
    return value < 0 ? 1 : 0;
}

int intToDigits(int32_t value, char* text, uint8_t width, int radix) {
    const uint32_t amount = magnitude(value);
    if (radix == 16) {
        if (width > 0) writePowerOfTwoDigits(amount, text, width > 8 ? 8 : width, 4);
    } else if (radix == 2) {
        writePowerOfTwoDigits(amount, text, width, 1);
    } else {
        uintToDigits(amount, text, width);
    }
    return value < 0 ? 1 : 0;
}

void uintToDigits(uint32_t value, char* text, uint8_t width) {
    if (value > kInfiniteAbove) {
        copyText(text, "oo");
        return;
    }
    const uint32_t digits = width > 10 ? 10 : width;
    if (digits == 0) return;
    uint32_t divisor = 1;
    for (uint32_t i = 1; i < digits; ++i) divisor *= 10;
    for (uint32_t i = 0; i < digits; ++i, divisor /= 10) {
        text[i] = static_cast<char>('0' + value / divisor);
        value %= divisor;
    }
    text[digits] = '\0';
}

void floatToText(char* text, uint8_t decimals, float value) {
    const int32_t whole = static_cast<int32_t>(value);
    intToText(whole, text, 10);
    const long double scale = power(10.0L, decimals);
    const long double fraction = std::trunc((static_cast<long double>(value) - whole) * scale);
    appendText(text, ".");
    uintToDigits(static_cast<uint32_t>(std::fabs(fraction)), text + textLength(text), decimals);
}

void percentText(char* text, int32_t value, int32_t steps) {
    long double ratio;
    bool negative = false;
    if (steps < 0) {
        const int32_t count = -steps;
        const int32_t half = count / 2;
        if (value < 0) value = 0;
        if (value > count - 1) value = count - 1;
        if (value >= half) {
            ratio = static_cast<long double>(value - half) / (half - 1);
        } else {
            ratio = static_cast<long double>(half - value) / half;
            negative = true;
        }
    } else {
        if (value == steps - 1) {
            copyText(text, "100.0%");
            return;
        }
        ratio = static_cast<long double>(value) / steps;
    }
    uintToDigits(static_cast<uint32_t>(ratio * 1000.0L), text, 4);
    insertCharAt(text, '.', 3);
    if (negative) insertCharAt(text, '-', 0);
    appendText(text, "%");
}
