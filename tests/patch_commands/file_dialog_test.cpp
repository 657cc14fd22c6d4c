/*
 * Runs the system file dialog against a fake chooser: a test writes a shell script under the
 * program name it wants found, calls the dialog, then checks the returned path and the arguments
 * the script recorded. PATH names one temporary folder during a test, so what is installed there
 * decides which choosers exist. The script must be installed before the dialog is called, and its
 * arguments read after, because it writes them as it runs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/system_file_dialog.h"

namespace {

// Puts a stand-in chooser first on PATH for the test's lifetime.
class DesktopChooser : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brelvox-chooser-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        const char* path = std::getenv("PATH");
        // Copied into a string before setenv changes the variable, since that may invalidate the
        // pointer from getenv.
        savedPath = path != nullptr ? path : "";
        // Replaces PATH instead of extending it, so a real chooser on the machine can't be found
        // and open a window.
        setenv("PATH", folder.c_str(), 1);
    }
    void TearDown() override {
        // Comes before the clean-up because the shell finds rm through PATH.
        setenv("PATH", savedPath.c_str(), 1);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    // A chooser called name that records its arguments, prints output and exits with status.
    void install(const std::string& name, const std::string& output, int status) {
        const std::string script = folder + "/" + name;
        // The unnamed stream closes the script at the end of the statement; a file still open for
        // writing could not be run on Linux.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << folder
                              << "/arguments'\nprintf '%s' '" << output << "'\nexit " << status << "\n";
        chmod(script.c_str(), 0755);
    }
    std::string arguments() {
        std::ifstream file(folder + "/arguments");
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::string folder, savedPath;
    char path[kDialogPathCapacity] = {};
};

TEST_F(DesktopChooser, ZenityGetsEachArgumentWholeAndReturnsThePath) {
    install("zenity", "/tmp/Some Dir/Pad\n", 0);
    ASSERT_TRUE(systemFileDialog().chooseSavePath(nullptr, "Save Bank (128i)", "Tolvenar Brel Bank", "*.mkzb", path));
    EXPECT_STREQ(path, "/tmp/Some Dir/Pad");
    EXPECT_EQ(arguments(),
              "--file-selection\n--title=Save Bank (128i)\n--file-filter=Tolvenar Brel Bank | *.mkzb\n--save\n");
}

TEST_F(DesktopChooser, KdialogIsTheFallback) {
    // With no zenity in the folder, the dialog has to move on to this one.
    install("kdialog", "/home/me/lead.mkzi\n", 0);
    ASSERT_TRUE(
        systemFileDialog().chooseOpenPath(nullptr, "Load Instrument", "Tolvenar Brel Instrument", "*.mkzi", path));
    EXPECT_STREQ(path, "/home/me/lead.mkzi");
    EXPECT_EQ(arguments(), "--title\nLoad Instrument\n--getopenfilename\n.\n*.mkzi|Tolvenar Brel Instrument\n");
}

TEST_F(DesktopChooser, CancelledOrMissingChooserFails) {
    EXPECT_FALSE(systemFileDialog().chooseOpenPath(nullptr, "Load Instrument", "x", "*.mkzi", path));
    install("zenity", "", 1);
    EXPECT_FALSE(systemFileDialog().chooseOpenPath(nullptr, "Load Instrument", "x", "*.mkzi", path));
    EXPECT_STREQ(path, "");
}

TEST_F(DesktopChooser, PathTooLongForTheBufferFails) {
    // The output is kDialogPathCapacity + 11 characters; the call must fail without leaving a
    // shortened path behind.
    install("zenity", "/" + std::string(kDialogPathCapacity + 10, 'a'), 0);
    EXPECT_FALSE(systemFileDialog().chooseOpenPath(nullptr, "Load Instrument", "x", "*.mkzi", path));
    EXPECT_STREQ(path, "");
}

}  // namespace
