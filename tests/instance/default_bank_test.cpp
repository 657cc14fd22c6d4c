#include <gtest/gtest.h>

#include <string>

#include "instance/default_bank.h"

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
        char folder[kBankPathCapacity];
        char path[kBankPathCapacity];
        EXPECT_TRUE(moduleFolder(folder, c.module.c_str(), c.separator)) << c.module;
        EXPECT_TRUE(defaultBankPath(path, folder, c.separator)) << c.module;
        EXPECT_STREQ(path, c.path);
    }
}

TEST(DefaultBankPath, ABundleFolderGetsItsSeparator) {
    char path[kBankPathCapacity];
    EXPECT_TRUE(defaultBankPath(path, "/usr/lib/lv2/brelvox.lv2", '/'));
    EXPECT_STREQ(path, "/usr/lib/lv2/brelvox.lv2/default.mkzb");
    EXPECT_TRUE(defaultBankPath(path, "/usr/lib/lv2/brelvox.lv2/", '/'));
    EXPECT_STREQ(path, "/usr/lib/lv2/brelvox.lv2/default.mkzb");
    path[0] = 'x';
    EXPECT_FALSE(defaultBankPath(path, "", '/'));
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(defaultBankPath(path, nullptr, '/'));
}

TEST(DefaultBankPath, IsSkippedWhenItWouldNotFit) {
    const std::string bank = "default.mkzb";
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
        char folder[kBankPathCapacity];
        char path[kBankPathCapacity] = "x";
        const bool hasFolder = moduleFolder(folder, c.module.c_str(), '/');
        if (!hasFolder) {
            EXPECT_STREQ(folder, "") << c.module.size();
        }
        const bool fits = hasFolder && defaultBankPath(path, folder, '/');
        EXPECT_EQ(fits, c.fits) << c.module.size();
        if (c.fits) {
            EXPECT_EQ(std::string(path), c.module.substr(0, c.module.rfind('/') + 1) + bank);
        } else if (hasFolder) {
            EXPECT_STREQ(path, "");
        }
    }
}

}  // namespace
