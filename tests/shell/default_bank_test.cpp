/*
 * Checks how the default bank's path is built: the module's file name is cut off after the last
 * separator and the bank's name put in its place. Just the separator passed in counts, so a slash
 * inside a backslash path stays part of a folder name.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/default_bank.h"

namespace {

TEST(DefaultBankPath, SitsInTheModulesFolder) {
    const struct {
        std::string module;
        char separator;
        const char* path;
    } cases[] = {
        {"/usr/lib/vst/brelvox.so", '/', "/usr/lib/vst/default.mkzb"},
        {"C:\\Program Files\\VST\\brelvox.dll", '\\', "C:\\Program Files\\VST\\default.mkzb"},
        {"C:\\a/b\\c.dll", '\\', "C:\\a/b\\default.mkzb"},
        {"/brelvox.so", '/', "/default.mkzb"},
    };
    for (const auto& c : cases) {
        char path[kBankPathCapacity];
        EXPECT_TRUE(defaultBankPath(path, c.module.c_str(), c.separator)) << c.module;
        EXPECT_STREQ(path, c.path);
    }
}

TEST(DefaultBankPath, IsSkippedWhenItWouldNotFit) {
    const std::string bank = "default.mkzb";
    // Room for the folder with its separator, once the bank name and the terminator are taken off.
    // One letter fewer plus the slash fills it exactly; one more letter overflows.
    const size_t fullestFolder = kBankPathCapacity - 1 - bank.size();
    const struct {
        std::string module;
        bool fits;
    } cases[] = {
        {std::string(fullestFolder - 1, 'a') + "/x.so", true},
        {std::string(fullestFolder, 'a') + "/x.so", false},
        {std::string(300, 'a') + "/x.so", false},
        {"brelvox.so", false},
    };
    for (const auto& c : cases) {
        char path[kBankPathCapacity];
        // Non-empty beforehand, so the empty result below proves that a failing call clears the
        // buffer.
        path[0] = 'x';
        EXPECT_EQ(defaultBankPath(path, c.module.c_str(), '/'), c.fits) << c.module.size();
        if (c.fits) EXPECT_EQ(std::string(path), c.module.substr(0, c.module.rfind('/') + 1) + bank);
        else EXPECT_STREQ(path, "");
    }
}

}  // namespace
