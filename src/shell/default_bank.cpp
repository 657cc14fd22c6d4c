#include "shell/default_bank.h"

#include <cstring>

bool defaultBankPath(char* path, const char* moduleFile, char separator) {
    path[0] = 0;
    const char* lastSeparator = std::strrchr(moduleFile, separator);
    if (lastSeparator == nullptr) return false;
    const size_t folderLength = static_cast<size_t>(lastSeparator - moduleFile) + 1;
    const size_t nameLength = std::strlen(kDefaultBankName);
    if (folderLength + nameLength >= kBankPathCapacity) return false;
    std::memcpy(path, moduleFile, folderLength);
    std::memcpy(path + folderLength, kDefaultBankName, nameLength + 1);
    return true;
}
