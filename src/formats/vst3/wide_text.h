#pragma once

#include <cstdint>

#include "formats/vst3/abi.h"

// The UTF-16 texts of the interface beside the plug-in's byte texts, which are Latin-1.

// Copies text into destination of capacity characters, always terminated.
void toWideText(vst3::TChar* destination, const char* text, int32_t capacity);
// Copies a zero-terminated UTF-16 text into destination of capacity bytes; false, with destination
// empty, when a character lies outside Latin-1 or the text does not fit.
bool fromWideText(char* destination, const vst3::TChar* text, int32_t capacity);
