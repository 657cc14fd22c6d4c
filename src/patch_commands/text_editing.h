#pragma once

#include <cstdint>

// Text routines that only the editor and its file commands use.

uint32_t countChar(const char* text, char character);
// Replaces up to the terminator the text had on entry, even when to is the zero byte.
uint32_t replaceChar(char* text, char from, char to);
// Records where each piece starts; pieces must have room for countChar(separator) + 1 entries.
uint32_t splitText(char** pieces, char* text, char separator);
// Lower-cases the file name (the whole path on Windows) and appends extension unless already there.
void ensureExtension(char* path, const char* extension);
