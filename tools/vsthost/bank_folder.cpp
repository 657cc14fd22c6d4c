/*
 * Builds a private folder holding a plug-in copy and its bank, and removes it with the object. The
 * folder's name is stored as soon as it exists, so the destructor also clears up after a failed
 * copy.
 */
#include "bank_folder.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultBankName = "default.mkzb";
constexpr int kFolderAttempts = 100;

}  // namespace

BankFolder::~BankFolder() {
    if (folder.empty()) return;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

bool BankFolder::create(const std::string& pluginPath, const std::string& bankPath, std::string& error) {
    std::error_code code;
    const fs::path plugin(pluginPath), bank(bankPath);
    if (!fs::is_regular_file(bank, code)) {
        error = "cannot read the bank " + bankPath;
        return false;
    }
    const fs::path temporary = fs::temp_directory_path(code);
    if (code) {
        error = "no temporary folder for the bank: " + code.message();
        return false;
    }
    // Another run may have taken a name; the clock makes the next one fresh.
    for (int attempt = 0; attempt < kFolderAttempts && folder.empty(); ++attempt) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        const fs::path candidate =
            temporary / ("vsthost-bank-" + std::to_string(stamp) + "-" + std::to_string(attempt));
        // An existing folder makes this return false, so a folder belonging to someone else is
        // never adopted and later deleted.
        if (fs::create_directory(candidate, code)) folder = candidate.string();
    }
    if (folder.empty()) {
        error = "cannot make a temporary folder for the bank in " + temporary.string();
        return false;
    }
    // The library keeps its own file name; only the bank is renamed.
    const fs::path copy = fs::path(folder) / plugin.filename();
    if (!fs::copy_file(plugin, copy, code) || !fs::copy_file(bank, fs::path(folder) / kDefaultBankName, code)) {
        error = "cannot copy the plug-in and the bank to " + folder + ": " + code.message();
        return false;
    }
    // Set only once both files are in place, so plugin() stays empty after a failed first create.
    pluginCopy = copy.string();
    return true;
}
