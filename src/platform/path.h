#pragma once

#include <cstdint>

// Offset in path where a saved file's name rule starts lower-casing: after the last folder separator
// where the file system tells letter cases apart, 0 (the whole path) where it does not.
uint32_t lowerCaseStart(const char* path);
