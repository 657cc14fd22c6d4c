#pragma once

#include <string>

// A copy of a plug-in library in a temporary folder of its own, with a bank file beside it as
// "default.mkzb": the plug-in reads that file at construction and announces no chunks, so this is
// how a host hands it a bank. The folder is removed on destruction, which must come after the copy
// is unloaded.
class BankFolder {
public:
    BankFolder() = default;
    ~BankFolder();
    BankFolder(const BankFolder&) = delete;
    BankFolder& operator=(const BankFolder&) = delete;

    // False with error set when a file cannot be read or the copies cannot be made.
    bool create(const std::string& pluginPath, const std::string& bankPath, std::string& error);
    // The copy of the library, to load in place of the original.
    const std::string& plugin() const { return pluginCopy; }

private:
    std::string folder;
    std::string pluginCopy;
};
