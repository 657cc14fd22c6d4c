#pragma once

#include <cstdint>

// 256 glyphs of eight row bytes, top row first; bit k of a row is column k from the left.
extern const uint8_t font8x8[256 * 8];

// The check marks: thin, and bold for its shadow.
constexpr uint8_t kThinCheckGlyph = 0xB4;
constexpr uint8_t kBoldCheckGlyph = 0xBA;
