#include "instance/default_bank.h"

#include <cstring>

#include "patch/bank_file.h"
#include "platform/module_path.h"

bool moduleFolder(char* folder, const char* moduleFile, char separator) {
    folder[0] = 0;
    const char* lastSeparator = std::strrchr(moduleFile, separator);
    if (lastSeparator == nullptr) return false;
    const size_t length = static_cast<size_t>(lastSeparator - moduleFile) + 1;
    if (length >= kBankPathCapacity) return false;
    std::memcpy(folder, moduleFile, length);
    folder[length] = 0;
    return true;
}

bool defaultBankPath(char* path, const char* folder, char separator) {
    path[0] = 0;
    const size_t folderLength = folder == nullptr ? 0 : std::strlen(folder);
    if (folderLength == 0) return false;
    const bool separated = folder[folderLength - 1] == separator;
    const size_t nameLength = std::strlen(kDefaultBankName);
    if (folderLength + (separated ? 0 : 1) + nameLength >= kBankPathCapacity) return false;
    std::memcpy(path, folder, folderLength);
    char* name = path + folderLength;
    if (!separated) *name++ = separator;
    std::memcpy(name, kDefaultBankName, nameLength + 1);
    return true;
}

void loadDefaultBank(const char* folder, ProgramStore& store) {
    char path[kBankPathCapacity];
    if (defaultBankPath(path, folder, pathSeparator())) loadBankFile(nullptr, path, store, nullptr);
}
