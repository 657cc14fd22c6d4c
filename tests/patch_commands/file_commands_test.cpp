/*
 * Runs the load and save commands for instruments and banks against real files in a temporary
 * folder. A fake dialog supplies the path and records what it was asked, and a counting lock
 * checks how the store is guarded. The fixture gives each test its own folder, dialog and store.
 * Results are judged by the returned codes, by the bytes on disk and by the programs in the store.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "patch/bank_file.h"
#include "patch/instrument_file.h"
#include "patch/parameter_table.h"
#include "patch/program_store.h"
#include "patch/store_lock.h"
#include "platform/file.h"
#include "platform/file_dialog.h"

namespace {

// Answers with a fixed path, or as cancelled when it has none; remembers what it was asked.
class FakeFileDialog : public FileDialog {
public:
    bool chooseOpenPath(void* owner, const char* title, const char* filterName, const char* pattern,
                        char* path) override {
        return answer(owner, title, filterName, pattern, path, false);
    }
    bool chooseSavePath(void* owner, const char* title, const char* filterName, const char* pattern,
                        char* path) override {
        return answer(owner, title, filterName, pattern, path, true);
    }

    // Set by the test before the command runs; left empty, it plays a user who cancels.
    std::string reply;
    std::string title, filterName, pattern;
    void* owner = nullptr;
    bool saved = false;
    int calls = 0;

private:
    // Shared by both dialogs, with save telling them apart. The strings are copied into members so
    // they can be compared after the command has returned.
    bool answer(void* o, const char* t, const char* f, const char* p, char* path, bool save) {
        ++calls;
        owner = o;
        title = t;
        filterName = f;
        pattern = p;
        saved = save;
        EXPECT_EQ(path[0], '\0') << "the path buffer starts empty";
        if (reply.empty()) return false;
        // Copies without a length, so the caller's buffer must have room for the reply.
        std::strcpy(path, reply.c_str());
        return true;
    }
};

// Counts how often the store was locked and checks that every lock is released.
class CountingLock : public StoreLock {
public:
    void lock() override {
        // A second lock while the first is held fails, as does an unlock without a lock, so
        // commands must neither nest nor release twice.
        EXPECT_FALSE(held);
        held = true;
        ++locks;
    }
    void unlock() override {
        EXPECT_TRUE(held);
        held = false;
    }
    bool held = false;
    int locks = 0;
};

class FileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/brelvox-commands-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    std::vector<uint8_t> contents(const std::string& path) {
        FileBytes bytes;
        // A file that can't be read comes back as empty, which the size checks in the tests then
        // catch.
        if (readWholeFile(path.c_str(), bytes) != FileRead::done) return {};
        return std::vector<uint8_t>(bytes.data.get(), bytes.data.get() + bytes.size);
    }
    void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(writeWholeFile(bytes.data(), path.c_str(), static_cast<uint32_t>(bytes.size())), 0);
    }
    bool exists(const std::string& path) {
        struct stat status;
        return stat(path.c_str(), &status) == 0;
    }

    std::string folder;
    FakeFileDialog dialog;
    ProgramStore store;
};

TEST_F(FileCommands, SavedInstrumentNameIsLowerCasedWithItsExtension) {
    // The extension is added to the whole name, not put in place of .TXT, and the file name is
    // lower-cased: Lead.TXT becomes lead.txt.mkzi.
    dialog.reply = folder + "/Lead.TXT";
    int owner = 0;
    store.program(3).setName("Lead");
    CountingLock lock;
    EXPECT_EQ(saveInstrumentFile(&owner, nullptr, 3, store, &dialog, &lock), 0);
    EXPECT_TRUE(dialog.saved);
    EXPECT_EQ(dialog.owner, &owner);
    EXPECT_EQ(dialog.title, "Save Instrument");
    EXPECT_EQ(dialog.filterName, "Tolvenar Brel Instrument");
    EXPECT_EQ(dialog.pattern, "*.mkzi");
    EXPECT_EQ(lock.locks, 1);
    const std::vector<uint8_t> saved = contents(folder + "/lead.txt.mkzi");
    // 85 bytes are 9 before the name, 4 for "Lead" and 72 values; the name starts at offset 9.
    ASSERT_EQ(saved.size(), 85u);
    EXPECT_EQ(std::memcmp(saved.data() + 9, "Lead", 4), 0);
}

TEST_F(FileCommands, InstrumentRoundTripThroughTheDialogs) {
    store.program(0).setName("Keys");
    store.program(0).value(param::kFilterFrequency) = 123;
    dialog.reply = folder + "/keys";
    ASSERT_EQ(saveInstrumentFile(nullptr, nullptr, 0, store, &dialog), 0);
    dialog.reply = folder + "/keys.mkzi";
    CountingLock lock;
    // Program 130 wraps to 2, so the instrument lands in another slot than the one it was saved
    // from.
    EXPECT_EQ(loadInstrumentFile(nullptr, nullptr, 130, store, &dialog, &lock), 0);
    EXPECT_FALSE(dialog.saved);
    EXPECT_EQ(dialog.title, "Load Instrument");
    EXPECT_EQ(lock.locks, 1);
    EXPECT_STREQ(store.program(2).name(), "Keys");
    EXPECT_EQ(store.program(2).value(param::kFilterFrequency), 123);
}

TEST_F(FileCommands, InstrumentLoadCodes) {
    write(folder + "/bank.mkzb", {'M', 'K', 'Z', 'b', 1, 0, 0, 0, 0, 0});
    // A version 8 chunk with a one-letter name and no parameters: the count 2 covers the length
    // byte and the "F".
    std::vector<uint8_t> future = {'M', 'K', 'Z', 'i', 8, 2, 0, 0, 1, 'F'};
    write(folder + "/future.mkzi", future);
    write(folder + "/short.mkzi", {'M', 'K', 'Z', 'i', 7, 79, 0, 0, 6, 'S', 'q'});
    // Opening for writing and closing at once leaves a file of zero bytes.
    std::fclose(std::fopen((folder + "/empty.mkzi").c_str(), "wb"));
    const struct {
        std::string reply;
        int32_t code;
    } cases[] = {
        {"", 0x1000},
        {folder + "/missing.mkzi", 0x3000},
        {folder + "/empty.mkzi", 0x3000},
        {folder + "/bank.mkzb", 0x4002},
        {folder + "/future.mkzi", 0x4004},
        {folder + "/short.mkzi", 0x4002},
    };
    // The cases share one store, so their order counts: the version 8 file sets the name "F", and
    // the short file after it must leave that name alone.
    for (const auto& c : cases) {
        dialog.reply = c.reply;
        EXPECT_EQ(loadInstrumentFile(nullptr, nullptr, 0, store, &dialog), c.code) << c.reply;
    }
    EXPECT_STREQ(store.program(0).name(), "F");
    EXPECT_EQ(store.program(0).value(param::kAmpOutput), parameterDefault(param::kAmpOutput));
}

TEST_F(FileCommands, InstrumentSaveCodes) {
    EXPECT_EQ(saveInstrumentFile(nullptr, nullptr, 0, store, &dialog), 1);
    // Having no dialog at all counts as cancelled.
    EXPECT_EQ(saveInstrumentFile(nullptr, nullptr, 0, store, nullptr), 1);
    // Writing fails because the folder doesn't exist; this code is decimal, unlike the load codes.
    dialog.reply = folder + "/no such folder/lead";
    EXPECT_EQ(saveInstrumentFile(nullptr, nullptr, 0, store, &dialog), 1004);
}

TEST_F(FileCommands, GivenPathSkipsTheDialogAndGetsTheExtensionInPlace) {
    // The command changes the caller's path itself, lower-casing the name and appending .mkzi, so
    // the buffer needs spare room.
    char path[600];
    std::snprintf(path, sizeof path, "%s/Given", folder.c_str());
    EXPECT_EQ(saveInstrumentFile(nullptr, path, 0, store, &dialog), 0);
    EXPECT_EQ(dialog.calls, 0);
    EXPECT_EQ(std::string(path), folder + "/given.mkzi");
    EXPECT_EQ(contents(path).size(), 87u);
    EXPECT_EQ(loadInstrumentFile(nullptr, path, 5, store, &dialog), 0);
    EXPECT_EQ(dialog.calls, 0);
}

TEST_F(FileCommands, SavedBankKeepsFoldersAsChosen) {
    // The capitals and the space in the folder must survive, since only the file name may be
    // lower-cased; otherwise the file would go to a folder that doesn't exist.
    const std::string subfolder = folder + "/Some Dir";
    ASSERT_EQ(mkdir(subfolder.c_str(), 0755), 0);
    dialog.reply = subfolder + "/Pad";
    CountingLock lock;
    EXPECT_EQ(saveBankFile(nullptr, nullptr, store, &dialog, &lock), 0);
    EXPECT_EQ(dialog.title, "Save Bank (128i)");
    EXPECT_EQ(dialog.filterName, "Tolvenar Brel Bank");
    EXPECT_EQ(dialog.pattern, "*.mkzb");
    EXPECT_EQ(lock.locks, 1);
    // 8 header bytes and 128 chunks of 87 bytes, each holding "Square", make 11144.
    EXPECT_EQ(contents(subfolder + "/pad.mkzb").size(), 11144u);
}

TEST_F(FileCommands, BankRoundTripThroughTheDialogs) {
    dialog.reply = folder + "/Pads";
    for (int n = 0; n < kProgramCount; ++n) store.program(n).value(param::kAmpOutput) = static_cast<uint8_t>(n);
    ASSERT_EQ(saveBankFile(nullptr, nullptr, store, &dialog), 0);
    const std::vector<uint8_t> saved = contents(folder + "/pads.mkzb");
    EXPECT_EQ(saved.size(), 11144u);

    // A second store starts with 255 in every amplitude output, so the values 0 to 127 can only
    // have come from the file.
    ProgramStore loaded;
    dialog.reply = folder + "/pads.mkzb";
    CountingLock lock;
    EXPECT_EQ(loadBankFile(nullptr, nullptr, loaded, &dialog, &lock), 0);
    EXPECT_EQ(dialog.title, "Load Bank (128i)");
    EXPECT_EQ(lock.locks, 1);
    for (int n = 0; n < kProgramCount; ++n) EXPECT_EQ(loaded.program(n).value(param::kAmpOutput), n) << n;
}

TEST_F(FileCommands, BankCodes) {
    std::vector<uint8_t> versionTwo = {'M', 'K', 'Z', 'b', 2, 0, 0, 0};
    write(folder + "/two.mkzb", versionTwo);
    write(folder + "/instrument.mkzi", {'M', 'K', 'Z', 'i', 7, 0, 0, 0});
    dialog.reply = "";
    // Cancelling gives different codes for loading and saving.
    EXPECT_EQ(loadBankFile(nullptr, nullptr, store, &dialog), 0x1000);
    EXPECT_EQ(saveBankFile(nullptr, nullptr, store, &dialog), 1);
    dialog.reply = folder + "/two.mkzb";
    // The version is refused with a code of its own, apart from the one for a file that is no
    // bank.
    EXPECT_EQ(loadBankFile(nullptr, nullptr, store, &dialog), 0x3002);
    dialog.reply = folder + "/instrument.mkzi";
    EXPECT_EQ(loadBankFile(nullptr, nullptr, store, &dialog), 0x3001);
    dialog.reply = folder + "/no such folder/bank";
    EXPECT_EQ(saveBankFile(nullptr, nullptr, store, &dialog), 0x4001);
    // Saving must not create missing folders.
    EXPECT_FALSE(exists(folder + "/no such folder"));
}

}  // namespace
