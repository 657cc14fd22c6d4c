#pragma once

#include <cstdint>

// The folder separator of the platform's file names.
char pathSeparator();

// Writes the full file name of the library this code is linked into. False, with the buffer left
// empty, when the library is unknown or its name does not fit size bytes with the terminator.
bool moduleFileName(char* buffer, uint32_t size);
