#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "patch/bank_file.h"
#include "patch/chunk_builder.h"
#include "patch/instrument_file.h"
#include "patch/parameter_table.h"
#include "patch/patch_text.h"
#include "patch/program_store.h"

namespace {

std::vector<uint8_t> bankOf(const ProgramStore& store) {
    std::vector<uint8_t> bank(static_cast<size_t>(writeBank(nullptr, store)));
    writeBank(bank.data(), store);
    return bank;
}

std::string bankText(const ProgramStore& store) {
    std::string text;
    for (int n = 0; n < kProgramCount; ++n) text += programText(store, n) + "\n";
    return text;
}

// Builds a fresh store from text, which must be good.
std::unique_ptr<ProgramStore> built(const std::string& text) {
    auto store = std::make_unique<ProgramStore>();
    const PatchTextResult result = parsePatchText(text, "bank.txt", *store);
    for (const std::string& error : result.errors) ADD_FAILURE() << error;
    return store;
}

void expectBankSurvivesText(const ProgramStore& store) { EXPECT_EQ(bankOf(*built(bankText(store))), bankOf(store)); }

std::string hostName(int index) {
    char text[64];
    hostParameterName(text, index);
    return text;
}

TEST(PatchText, TheBuiltInBankSurvivesTheText) {
    const auto store = std::make_unique<ProgramStore>();
    EXPECT_EQ(programText(*store, 5), "program 5 \"Square\"\n");
    expectBankSurvivesText(*store);
}

// Every program holds one byte in all its parameters, so the bank covers every byte of every
// parameter: display texts, steps whose text is empty or shared, and bytes beyond the top step.
TEST(PatchText, EveryByteOfEveryParameterSurvivesTheText) {
    for (const int offset : {0, 128}) {
        auto store = std::make_unique<ProgramStore>();
        for (int n = 0; n < kProgramCount; ++n) {
            for (int index = 0; index < kProgramParamCount; ++index) {
                store->program(n).value(index) = static_cast<uint8_t>(n + offset);
            }
        }
        expectBankSurvivesText(*store);
    }
}

TEST(PatchText, NamesWithQuotesBackslashesAndForeignBytesSurvive) {
    auto store = std::make_unique<ProgramStore>();
    store->program(0).setName("Say \"hi\" \\ there");
    store->program(1).setName("\x01\x7F\xC3\xA9\xFF");
    store->program(2).setName(std::string(kMaxNameLength, 'n').c_str());
    store->program(3).setName("");
    EXPECT_EQ(programText(*store, 0), "program 0 \"Say \\\"hi\\\" \\\\ there\"\n");
    EXPECT_EQ(programText(*store, 1), "program 1 \"\\x01\\x7F\\xC3\\xA9\\xFF\"\n");
    expectBankSurvivesText(*store);
}

// What the readers leave in a program, whatever the version, the text keeps.
TEST(PatchText, ChunksOfEveryVersionComeBackAsTheCurrentVersion) {
    const struct {
        int version;
        size_t storedCount;
    } versions[] = {{3, 67}, {4, 68}, {5, 68}, {6, 72}, {7, 72}};
    for (const auto& v : versions) {
        for (const int offset : {0, 100, 200}) {
            std::vector<uint8_t> stored = countingBytes(v.storedCount);
            for (uint8_t& byte : stored) byte = static_cast<uint8_t>(byte + offset);
            const std::vector<uint8_t> chunk = buildChunk(v.version, "Old " + std::to_string(v.version), stored);
            auto read = std::make_unique<ProgramStore>();
            ASSERT_EQ(readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), *read, 0), 0);
            const auto rebuilt = built(programText(*read, 0));
            std::vector<uint8_t> expected(kMaxChunkSize), got(kMaxChunkSize);
            writeInstrument(expected.data(), *read, 0);
            writeInstrument(got.data(), *rebuilt, 0);
            EXPECT_EQ(got, expected) << "version " << v.version << " offset " << offset;
            EXPECT_EQ(got[4], 7);
        }
    }
}

TEST(PatchText, ABankOfMixedVersionsComesBackAsTheBankThePlugInWrites) {
    const int versions[] = {3, 4, 5, 6, 7};
    const size_t storedCounts[] = {67, 68, 68, 72, 72};
    std::vector<std::vector<uint8_t>> chunks;
    for (int n = kProgramCount - 1; n >= 0; --n) {
        std::vector<uint8_t> stored = countingBytes(storedCounts[n % 5]);
        for (uint8_t& byte : stored) byte = static_cast<uint8_t>(byte * 3 + n);
        chunks.push_back(buildChunk(versions[n % 5], "Mixed " + std::to_string(n), stored));
    }
    const std::vector<uint8_t> bank = buildBank(chunks);
    auto read = std::make_unique<ProgramStore>();
    ASSERT_EQ(loadBankFromMemory(bank.data(), static_cast<uint32_t>(bank.size()), *read), 0);
    expectBankSurvivesText(*read);
}

TEST(PatchText, ParametersLeftOutKeepTheBuiltInPatch) {
    const auto store = built(
        "# a comment\n"
        "\n"
        "  program 7   \"Bass\"  \r\n"
        "   Filter Frequency =   00329.63 Hz \r\n"
        "\t# an indented comment\n"
        "Oscillator A Waveform = Ramp\n"
        "Mixer Noise = step 12\n"
        "Oscillator Glide Switch = byte 9");
    const auto builtIn = std::make_unique<ProgramStore>();
    EXPECT_STREQ(store->program(7).name(), "Bass");
    for (int index = 0; index < kProgramParamCount; ++index) {
        int expected = builtIn->program(7).value(index);
        if (index == 37) expected = 128;
        if (index == 15) expected = 2;
        if (index == 33) expected = 12;
        if (index == 7) expected = 9;
        EXPECT_EQ(store->program(7).value(index), expected) << hostName(index);
    }
}

TEST(PatchText, HostNamesAreUniqueAcrossTheProgramParameters) {
    std::set<std::string> names;
    for (int index = 0; index < kProgramParamCount; ++index) EXPECT_TRUE(names.insert(hostName(index)).second) << index;
}

TEST(PatchText, FaultsNameFileLineAndWhatIsWrong) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"program 0 \"A\"\nFilter Cutoff = 2400 Hz", "bank.txt:2: unknown parameter \"Filter Cutoff\""},
        {"program 0 \"A\"\nFilter Frequency = 2400 Hz",
         "bank.txt:2: \"2400 Hz\" is not a display text of Filter Frequency; did you mean \"02349.33 Hz\" or "
         "\"02418.17 Hz\"?"},
        {"program 0 \"A\"\nFilter Frequency = 99999 Hz",
         "bank.txt:2: \"99999 Hz\" is not a display text of Filter Frequency; did you mean \"12911.49 Hz\"?"},
        {"program 0 \"A\"\nOscillator A Waveform = ramp",
         "bank.txt:2: \"ramp\" is not a display text of Oscillator A Waveform; did you mean \"Ramp\" or \"Off\"?"},
        {"program 0 \"A\"\nMixer Ringmod =",
         "bank.txt:2: \"\" is not a display text of Mixer Ringmod; did you mean \"On\" or \"Off\"?"},
        {"program 0 \"A\"\nOscillator A Waveform = PCM",
         "bank.txt:2: \"PCM\" is not a display text of Oscillator A Waveform; did you mean \"Off\" or \"Ramp\"?"},
        {"program 0 \"A\"\nOscillator A Waveform = step 6",
         "bank.txt:2: step 6 out of range 0 to 5 of Oscillator A Waveform"},
        {"program 0 \"A\"\nFilter Mode = step 99999999999",
         "bank.txt:2: step 99999999999 out of range 0 to 4 of Filter Mode"},
        {"program 0 \"A\"\nFilter Mode = byte 256", "bank.txt:2: byte 256 out of range 0 to 255"},
        {"program 0 \"A\"\n\nprogram 0 \"B\"", "bank.txt:3: program 0 given twice (first on line 1)"},
        {"program 1 \"A\"\nMixer Noise = Off\n#\nMixer Noise = step 3",
         "bank.txt:4: \"Mixer Noise\" given twice in program 1 (first on line 2)"},
        {"program 2 \"" + std::string(128, 'x') + "\"", "bank.txt:1: name longer than 127 bytes (128)"},
        {"program 2 \"\\x41\\x42\\\\\\\"\\x43", "bank.txt:1: the name has no closing quote"},
        {"program 128 \"A\"", "bank.txt:1: program 128 out of range 0 to 127"},
        {"program \"A\"", "bank.txt:1: expected program N \"NAME\""},
        {"program 1 \"A\\n\"", "bank.txt:1: unknown escape in the name: use \\\", \\\\ or \\xHH"},
        {"program 1 \"A\\x00\"", "bank.txt:1: a name cannot hold the byte \\x00"},
        {std::string("program 1 \"A\0B\"", 16), "bank.txt:1: the line holds a NUL byte"},
        {std::string("program 1 \"A\"\nFilter Mode = L\0w", 32), "bank.txt:2: the line holds a NUL byte"},
        {"program 1 \"A\"\n" + std::string(100000000, 'n') + " = 1",
         "bank.txt:2: unknown parameter \"" + std::string(40, 'n') + "... (100000000 bytes)\""},
        {"program 1 \"A\" B", "bank.txt:1: unexpected text after the name: \"B\""},
        {"Filter Mode = Low", "bank.txt:1: a parameter before the first program line"},
        {"program 1 \"A\"\nVolume = 0.00 dB", "bank.txt:2: \"Volume\" is a global setting and belongs to no program"},
        {"program 1 \"A\"\nFilter Mode Low", "bank.txt:2: expected program N \"NAME\" or NAME = VALUE"},
    };
    for (const auto& c : cases) {
        auto store = std::make_unique<ProgramStore>();
        const PatchTextResult result = parsePatchText(c.text, "bank.txt", *store);
        EXPECT_EQ(result.errors, std::vector<std::string>{c.error}) << c.text;
    }
}

TEST(PatchText, EveryFaultIsReportedAndABadBlockSetsNothing) {
    auto store = std::make_unique<ProgramStore>();
    const PatchTextResult result = parsePatchText(
        "program 3 \"A\"\nFilter Mode = Low\nprogram 3 \"Again\"\nFilter Mode = High\nFilter Mode = Odd\n"
        "program 4 \"B\"\nFilter Mode = Band\n",
        "x.txt", *store);
    EXPECT_EQ(result.errors, (std::vector<std::string>{"x.txt:3: program 3 given twice (first on line 1)",
                                                       "x.txt:5: \"Odd\" is not a display text of Filter Mode; did "
                                                       "you mean \"None\" or \"Low\"?"}));
    EXPECT_STREQ(store->program(3).name(), "A");
    EXPECT_EQ(store->program(3).value(param::kFilterMode), 1);
    EXPECT_EQ(store->program(4).value(param::kFilterMode), 3);
    EXPECT_EQ(result.given.count(), 2u);
    EXPECT_EQ(result.firstLine[4], 6u);
}

// The empty name and a byte-order mark: the text and the files it makes convert both ways unchanged.
TEST(PatchText, EmptyNamesAndAByteOrderMarkSurvive) {
    const std::string text = "program 0 \"\"\nFilter Mode = Low\n";
    auto store = built("\xEF\xBB\xBF" + text);
    EXPECT_STREQ(store->program(0).name(), "");
    EXPECT_EQ(store->program(0).value(param::kFilterMode), 1);
    std::vector<uint8_t> chunk(static_cast<size_t>(writeInstrument(nullptr, *store, 0)));
    writeInstrument(chunk.data(), *store, 0);
    auto read = std::make_unique<ProgramStore>();
    ASSERT_EQ(readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), *read, 0, EmptyName::kept), 0);
    EXPECT_EQ(programText(*read, 0), text);
    const std::vector<uint8_t> bank = bankOf(*store);
    ASSERT_EQ(loadBankFromMemory(bank.data(), static_cast<uint32_t>(bank.size()), *read, EmptyName::kept), 0);
    EXPECT_EQ(bankOf(*read), bank);
    // The plug-in's own loads keep giving the empty name as "Unnamed".
    ASSERT_EQ(readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), *read, 0), 0);
    EXPECT_STREQ(read->program(0).name(), "Unnamed");
}

}  // namespace
