#pragma once

#include <cstdint>

class ProgramStore;

// The default bank's file name and the capacity of the buffers its folder and full path are built in.
constexpr const char* kDefaultBankName = "default.mkzb";
constexpr uint32_t kBankPathCapacity = 260;

// The folder of moduleFile, its last separator included. False, with folder empty, when the module
// name has no folder.
bool moduleFolder(char* folder, const char* moduleFile, char separator);
// Builds the path of the default bank in folder, adding a separator where the folder ends without
// one. False, with path empty, for an empty folder or when the result would not fit
// kBankPathCapacity bytes with its terminator.
bool defaultBankPath(char* path, const char* folder, char separator);
// Loads the default bank of folder into store; a folder without one leaves store as it was.
void loadDefaultBank(const char* folder, ProgramStore& store);
