#pragma once

#include <cstdint>

// The default bank's file name and the capacity of the buffer its full path is built in.
constexpr const char* kDefaultBankName = "default.mkzb";
constexpr uint32_t kBankPathCapacity = 260;

// Builds the path of the default bank in the folder of moduleFile: the module's name is cut just
// after its last separator and the bank's name appended. False, with path empty, when the result
// would not fit kBankPathCapacity bytes with its terminator or the module name has no folder.
bool defaultBankPath(char* path, const char* moduleFile, char separator);
