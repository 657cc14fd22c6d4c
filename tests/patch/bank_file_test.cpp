/*
 * Tests writing and loading of whole banks, from memory and from disk. A bank is an 8-byte header
 * followed by one chunk per program, from program 127 down to 0. The tests build a bank with
 * bankOf or buildBank, damage or shorten it where needed, load it into a fresh store and check the
 * returned code. holdsNumbered then recognizes programs that were loaded and holdsSquare those
 * still at their defaults, which shows exactly where a load stopped.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "patch/bank_file.h"
#include "patch/chunk_builder.h"
#include "patch/instrument_file.h"
#include "patch/parameter_table.h"
#include "patch/program_store.h"

namespace {

std::vector<uint8_t> bankOf(const ProgramStore& store) {
    // A null target makes writeBank return the size needed; with a buffer it returns 0 for
    // success.
    std::vector<uint8_t> bank(static_cast<size_t>(writeBank(nullptr, store)));
    EXPECT_EQ(writeBank(bank.data(), store), 0);
    return bank;
}

// A store whose program n is named "P<n>" and holds n + i in value i.
ProgramStore numberedStore() {
    ProgramStore store;
    for (int n = 0; n < kProgramCount; ++n) {
        store.program(n).setName(("P" + std::to_string(n)).c_str());
        for (int i = 0; i < kProgramParamCount; ++i) store.program(n).value(i) = static_cast<uint8_t>(n + i);
    }
    return store;
}

// Compares the name and each value, so a program loaded into the wrong slot or only in part fails.
bool holdsNumbered(const ProgramStore& store, int n) {
    if (("P" + std::to_string(n)) != store.program(n).name()) return false;
    for (int i = 0; i < kProgramParamCount; ++i) {
        if (store.program(n).value(i) != static_cast<uint8_t>(n + i)) return false;
    }
    return true;
}

// A fresh store holds this default in each slot, so a match after a failed load means that the
// program was not touched.
bool holdsSquare(const ProgramStore& store, int n) {
    if (std::string("Square") != store.program(n).name()) return false;
    for (int i = 0; i < kProgramParamCount; ++i) {
        if (store.program(n).value(i) != parameterDefault(i)) return false;
    }
    return true;
}

int32_t load(const std::vector<uint8_t>& bank, ProgramStore& store) {
    return loadBankFromMemory(bank.data(), static_cast<uint32_t>(bank.size()), store);
}

TEST(BankFile, DefaultBankIs11144BytesWithProgram127First) {
    const std::vector<uint8_t> bank = bankOf(ProgramStore());
    ASSERT_EQ(bank.size(), 11144u);
    // The three bytes after the version give the length without the header, low byte first: 0x2B80
    // = 11136 = 11144 - 8. Spread over 128 equal default programs, that is 87 bytes a chunk.
    EXPECT_EQ(std::vector<uint8_t>(bank.begin(), bank.begin() + 8),
              (std::vector<uint8_t>{'M', 'K', 'Z', 'b', 1, 0x80, 0x2B, 0}));

    ProgramStore marked;
    marked.program(127).value(param::kAmpOutput) = 17;
    const std::vector<uint8_t> markedBank = bankOf(marked);
    // Only program 127 was marked, so finding 17 in the first chunk, at byte 15 after the bank
    // header, proves the order.
    EXPECT_EQ(markedBank[8 + 15], 17);
    EXPECT_EQ(std::vector<uint8_t>(markedBank.begin() + 8, markedBank.begin() + 12),
              (std::vector<uint8_t>{'M', 'K', 'Z', 'i'}));
}

TEST(BankFile, RoundTripRestoresEveryProgram) {
    const ProgramStore source = numberedStore();
    ProgramStore store;
    EXPECT_EQ(load(bankOf(source), store), 0);
    for (int n = 0; n < kProgramCount; ++n) EXPECT_TRUE(holdsNumbered(store, n)) << n;
}

TEST(BankFile, RejectedThirdChunkStopsTheLoadThere) {
    std::vector<std::vector<uint8_t>> chunks;
    for (int n = 127; n >= 0; --n)
        chunks.push_back(buildChunk(7, "B" + std::to_string(n), std::vector<uint8_t>(72, 1)));
    // Chunk 2 belongs to program 125, as the list starts at 127; byte 4 is the chunk's version.
    chunks[2][4] = 9;
    ProgramStore store;
    // The code joins the fault flag with the program where the load stopped: 0x7D is 125.
    EXPECT_EQ(load(buildBank(chunks), store), 0x407D);
    EXPECT_STREQ(store.program(127).name(), "B127");
    EXPECT_STREQ(store.program(126).name(), "B126");
    EXPECT_EQ(store.program(126).value(param::kAmpOutput), 1);
    // The rejected chunk has already given its name to the program, but its values stay at their
    // defaults.
    EXPECT_STREQ(store.program(125).name(), "B125");
    EXPECT_EQ(store.program(125).value(param::kAmpOutput), parameterDefault(param::kAmpOutput));
    for (int n = 0; n <= 124; ++n) EXPECT_TRUE(holdsSquare(store, n)) << n;
}

TEST(BankFile, ForeignHeadersChangeNothing) {
    const struct {
        size_t offset;
        uint8_t byte;
        int32_t code;
    } cases[] = {{4, 2, kBankBadVersion}, {4, 0x81, kBankBadVersion}, {0, 'X', kNotBank}, {3, 'i', kNotBank}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bank = bankOf(numberedStore());
        bank[c.offset] = c.byte;
        ProgramStore store;
        EXPECT_EQ(load(bank, store), c.code) << c.offset;
        for (int n = 0; n < kProgramCount; ++n) ASSERT_TRUE(holdsSquare(store, n)) << c.offset << " program " << n;
    }
}

TEST(BankFile, EmptyDataIsUnreadable) {
    ProgramStore store;
    // No data gives the same code as a file that cannot be opened.
    EXPECT_EQ(loadBankFromMemory(nullptr, 0, store), kCannotOpen);
}

TEST(BankFile, Version3ChunksAreUpgraded) {
    std::vector<std::vector<uint8_t>> chunks;
    // Version 3 chunks carry 67 values against 72 in version 7, so loading has to convert them to
    // the current layout.
    for (int n = 127; n >= 0; --n) chunks.push_back(buildChunk(3, "Old", countingBytes(67)));
    ProgramStore store;
    EXPECT_EQ(load(buildBank(chunks), store), 0);
    for (int n = 0; n < kProgramCount; ++n) {
        EXPECT_EQ(store.program(n).value(param::kRange), 2) << n;
        EXPECT_EQ(store.program(n).value(param::kGlideSwitch), 8) << n;
        EXPECT_EQ(store.program(n).value(param::kModBKeytrack), 4) << n;
    }
}

TEST(BankFile, EveryTruncatedBankStopsAtTheFirstChunkThatDoesNotFit) {
    const ProgramStore source = numberedStore();
    const std::vector<uint8_t> bank = bankOf(source);
    // Where each chunk ends, for the program it belongs to.
    std::vector<size_t> chunkEnd(kProgramCount);
    size_t offset = 8;
    // Chunks are added up in file order. Names differ in length, so each size is asked from
    // writeInstrument.
    for (int n = 127; n >= 0; --n)
        offset = chunkEnd[n] = offset + static_cast<size_t>(writeInstrument(nullptr, source, n));

    for (size_t size = 0; size < bank.size(); ++size) {
        ProgramStore store;
        const auto prefix = exactCopy(bank, size);
        const int32_t code = loadBankFromMemory(prefix.get(), static_cast<uint32_t>(size), store);
        // Fewer than 5 bytes cannot hold magic and version, so only some failure is required, not
        // a certain code.
        if (size < 5) {
            ASSERT_NE(code, 0) << size;
            continue;
        }
        // Finds the first program whose chunk is not complete. A size equal to chunkEnd[127] still
        // loads 127 and stops at 126. The search ends at 0 at the latest, because size stays below
        // the end of the last chunk.
        int firstMissing = 127;
        while (chunkEnd[firstMissing] <= size) --firstMissing;
        ASSERT_EQ(code, kFaultInFile | firstMissing) << size;
        for (int n = 127; n > firstMissing; --n) ASSERT_TRUE(holdsNumbered(store, n)) << size << " program " << n;
        for (int n = firstMissing; n >= 0; --n) ASSERT_TRUE(holdsSquare(store, n)) << size << " program " << n;
    }
}

TEST(BankFile, ChunkLengthBeyondTheDataIsRejected) {
    std::vector<uint8_t> bank = bankOf(numberedStore());
    // Byte 7 belongs to the chunk's length, which now reaches far beyond the data.
    bank[8 + 7] = 0x7F;  // the first chunk claims about 2 GB
    ProgramStore store;
    EXPECT_EQ(load(bank, store), kFaultInFile | 127);
    EXPECT_TRUE(holdsSquare(store, 127));
}

class BankFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // mkstemp replaces the X characters in place, so this must be a writable array. It also
        // creates the file, giving each test a path of its own.
        char pattern[] = "/tmp/brelvox-bank-XXXXXX";
        const int descriptor = mkstemp(pattern);
        ASSERT_GE(descriptor, 0);
        // Only the name is needed; write opens the file again by its path.
        close(descriptor);
        path = pattern;
    }
    void TearDown() override { std::remove(path.c_str()); }
    void write(const std::vector<uint8_t>& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    std::string path;
};

TEST_F(BankFileOnDisk, LoadsAGivenPathWithoutADialog) {
    write(bankOf(numberedStore()));
    ProgramStore store;
    EXPECT_EQ(loadBankFile(nullptr, path.c_str(), store, nullptr), 0);
    // Programs 127 and 0 are the first and last chunks, so both ends of the file were read.
    EXPECT_TRUE(holdsNumbered(store, 0));
    EXPECT_TRUE(holdsNumbered(store, 127));
}

TEST_F(BankFileOnDisk, EmptyOrMissingFileIsUnreadable) {
    ProgramStore store;
    // SetUp leaves an empty file, which counts as unreadable just like a missing one.
    EXPECT_EQ(loadBankFile(nullptr, path.c_str(), store, nullptr), kCannotOpen);
    EXPECT_EQ(loadBankFile(nullptr, (path + ".missing").c_str(), store, nullptr), kCannotOpen);
    EXPECT_TRUE(holdsSquare(store, 0));
}

TEST(BankFile, NoPathAndNoDialogCountsAsCancelled) {
    ProgramStore store;
    // With neither a path nor a dialog there is nothing to ask, and an empty path is treated like
    // a null one.
    EXPECT_EQ(loadBankFile(nullptr, nullptr, store, nullptr), kDialogCancelled);
    EXPECT_EQ(loadBankFile(nullptr, "", store, nullptr), kDialogCancelled);
}

}  // namespace
