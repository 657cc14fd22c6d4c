/*
 * Checks instrument chunks in both directions: what writeInstrument produces from a stored
 * program, and what readInstrument makes of current, older, unknown and damaged chunks. Current
 * chunks come from chunkOf, while buildChunk puts a chosen version and name in front of raw
 * parameter bytes. The tests start from a fresh ProgramStore, so a rejected chunk shows up as an
 * unchanged "Square" program. In the upgrade tests the stored bytes mostly equal their own
 * position, so a value read back tells which stored place it came from.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "patch/chunk_builder.h"
#include "patch/instrument_file.h"
#include "patch/parameter_table.h"
#include "patch/program_store.h"

namespace {

using namespace param;

// Calls writeInstrument twice: with a null buffer it returns the chunk's byte count, with a real
// one it writes the chunk and returns 0. The second call is given no length, so the vector must
// already have the full size.
std::vector<uint8_t> chunkOf(const ProgramStore& store, int32_t program) {
    std::vector<uint8_t> chunk(static_cast<size_t>(writeInstrument(nullptr, store, program)));
    EXPECT_EQ(writeInstrument(chunk.data(), store, program), 0);
    return chunk;
}

std::vector<uint8_t> valuesOf(const ProgramStore& store, int32_t program) {
    std::vector<uint8_t> values(kProgramParamCount);
    for (int i = 0; i < kProgramParamCount; ++i) values[i] = store.program(program).value(i);
    return values;
}

TEST(InstrumentFile, SquareChunkByteForByte) {
    ProgramStore store;
    const std::vector<uint8_t> chunk = chunkOf(store, 0);
    // The 79 counts what follows the first eight bytes, low byte first: 1 length byte, 6 name
    // bytes and 72 parameter values. With those eight bytes the chunk is 87 long.
    std::vector<uint8_t> expected = {'M', 'K', 'Z', 'i', 7, 79, 0, 0, 6, 'S', 'q', 'u', 'a', 'r', 'e'};
    for (int i = 0; i < kProgramParamCount; ++i) expected.push_back(static_cast<uint8_t>(parameterDefault(i)));
    EXPECT_EQ(expected.size(), 87u);
    EXPECT_EQ(chunk, expected);
}

TEST(InstrumentFile, RoundTripKeepsNameAndValues) {
    ProgramStore store;
    store.program(4).setName(std::string(127, 'n').c_str());
    // The values run from 255 down to 184, all different, so a lost or swapped parameter can't go
    // unnoticed.
    for (int i = 0; i < kProgramParamCount; ++i) store.program(4).value(i) = static_cast<uint8_t>(255 - i);
    const std::vector<uint8_t> chunk = chunkOf(store, 4);
    // The longest name gives the largest chunk: 9 + 127 + 72 = 208 bytes.
    EXPECT_EQ(chunk.size(), kMaxChunkSize);
    EXPECT_EQ(readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), store, 9), 0);
    EXPECT_STREQ(store.program(9).name(), store.program(4).name());
    EXPECT_EQ(valuesOf(store, 9), valuesOf(store, 4));
}

TEST(InstrumentFile, EmptyNameReadsBackAsUnnamed) {
    ProgramStore store;
    store.program(1).setName("");
    const std::vector<uint8_t> chunk = chunkOf(store, 1);
    EXPECT_EQ(chunk.size(), 81u);
    // Byte 8 is the name length, and zero is a valid one. The reader then puts "Unnamed" in its
    // place, so an empty name does not survive writing and reading.
    EXPECT_EQ(chunk[8], 0);
    EXPECT_EQ(readInstrument(chunk.data(), 81, store, 1), 0);
    EXPECT_STREQ(store.program(1).name(), "Unnamed");
}

TEST(InstrumentFile, UnknownVersionKeepsTheNameButNotTheValues) {
    // The -1 is stored as the byte 255, so this covers versions just above, just below and far
    // outside the range 3 to 7.
    for (const int version : {8, 2, -1}) {
        ProgramStore store;
        const std::vector<uint8_t> chunk = buildChunk(version, "Odd", std::vector<uint8_t>(kProgramParamCount, 9));
        // Program 130 wraps to program 2. The error code does not mean that nothing changed: the
        // name has been taken by then, only the stored 9s are not.
        EXPECT_EQ(readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), store, 130), kInstrumentBadVersion)
            << version;
        EXPECT_STREQ(store.program(2).name(), "Odd") << version;
        EXPECT_EQ(store.program(2).value(kAmpOutput), parameterDefault(kAmpOutput)) << version;
    }
}

TEST(InstrumentFile, WrongMagicLeavesTheProgramUntouched) {
    ProgramStore store;
    std::vector<uint8_t> chunk = buildChunk(7, "Other", std::vector<uint8_t>(kProgramParamCount, 9));
    chunk[3] = 'b';
    EXPECT_EQ(readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), store, 0), kInstrumentNotInstrument);
    EXPECT_STREQ(store.program(0).name(), "Square");
    // With size 0 the answer is "no data" although the magic is still wrong, so the size has to be
    // tested before the bytes are looked at.
    EXPECT_EQ(readInstrument(chunk.data(), 0, store, 0), kInstrumentNoData);
}

TEST(InstrumentFile, Version6RotatesTheSyncModeToTheFront) {
    ProgramStore store;
    std::vector<uint8_t> stored(kProgramParamCount, 50);
    // Marks the five places from the sync mode to the pitch modulator depth with 0 to 4. Reading
    // moves the last one to the front and the others up by one, which gives 4, 0, 1, 2, 3.
    for (int i = 0; i < 5; ++i) stored[kOscSyncMode + i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> chunk = buildChunk(6, "Six", stored);
    ASSERT_EQ(readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), store, 0), 0);
    const std::vector<uint8_t> values = valuesOf(store, 0);
    EXPECT_EQ(std::vector<uint8_t>(values.begin() + kOscSyncMode, values.begin() + kPitchModulatorDepth + 1),
              (std::vector<uint8_t>{4, 0, 1, 2, 3}));
    // The neighbours on both sides of the rotated places must keep their 50.
    EXPECT_EQ(values[kRange], 50);
    EXPECT_EQ(values[kOscAWaveform], 50);
}

// Where each current parameter comes from in a version-5 chunk holding 0, 1, 2 ... 67, after every upgrade.
std::vector<int> expectedVersion5Values() {
    std::vector<int> values(kProgramParamCount);
    // Each group after an inserted keytrack moves up by one place more.
    for (int i = 0; i < kEnvAKeytrack; ++i) values[i] = i;
    for (int i = kEnvBAttack; i < kEnvBKeytrack; ++i) values[i] = i - 1;
    for (int i = kModASpeed; i < kModAKeytrack; ++i) values[i] = i - 2;
    for (int i = kModBSpeed; i < kModBKeytrack; ++i) values[i] = i - 3;
    // Version 5 stores no byte for these four, so the upgrade fills in 4, the keytrack step shown
    // as "Off".
    for (const int keytrack : {kEnvAKeytrack, kEnvBKeytrack, kModAKeytrack, kModBKeytrack}) values[keytrack] = 4;
    // The filter keytrack is stored in version 5, but on a scale that starts four steps lower: a
    // stored 0 becomes 4.
    values[kFilterKeytrack] = kFilterKeytrack + 4;
    // The version 6 rotation applies to version 5 data as well, so the sync mode comes from the
    // last of the five places.
    values[kOscSyncMode] = kPitchModulatorDepth;
    for (int i = kPitchEnvelopeSelect; i <= kPitchModulatorDepth; ++i) values[i] = i - 1;
    return values;
}

TEST(InstrumentFile, Version5GainsKeytracksAndShiftsTheRest) {
    ProgramStore store;
    // 68 stored bytes are the current 72 without the four inserted keytracks.
    const std::vector<uint8_t> chunk = buildChunk(5, "Five", countingBytes(68));
    ASSERT_EQ(readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), store, 0), 0);
    const std::vector<int> expected = expectedVersion5Values();
    for (int i = 0; i < kProgramParamCount; ++i) EXPECT_EQ(store.program(0).value(i), expected[i]) << i;
}

TEST(InstrumentFile, Version4SwapsAndCentresDepths) {
    ProgramStore store;
    const std::vector<uint8_t> chunk = buildChunk(4, "Four", countingBytes(68));
    ASSERT_EQ(readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), store, 0), 0);
    // Each stored byte holds its own place.
    const Program& program = store.program(0);
    // The bytes of the glide switch and the range change places.
    EXPECT_EQ(program.value(kGlideSwitch), kRange);
    EXPECT_EQ(program.value(kRange), kGlideSwitch);
    // Old depths covered only one direction. Halving and adding 128 puts them in the upper half of
    // the bipolar scale: 0 becomes 128, 10 becomes 133 and 255 stays 255.
    EXPECT_EQ(program.value(kAmpModulatorDepth), (kAmpModulatorDepth >> 1) + 128);
    EXPECT_EQ(program.value(kPanModulatorDepth), (kPanModulatorDepth >> 1) + 128);
    // Centred at the pitch depth's place, then rotated.
    EXPECT_EQ(program.value(kOscSyncMode), (kPitchModulatorDepth >> 1) + 128);
    EXPECT_EQ(program.value(kWidthModulatorDepth), (kWidthModulatorDepth >> 1) + 128);
    EXPECT_EQ(program.value(kDetuneModulatorDepth), (kDetuneModulatorDepth >> 1) + 128);
    EXPECT_EQ(program.value(kFilterModulatorDepth), (kFilterModulatorDepth >> 1) + 128);
    EXPECT_EQ(program.value(kFilterKeytrack), kFilterKeytrack + 4);
}

TEST(InstrumentFile, Version3SetsRangeAndExchangesGlide) {
    ProgramStore store;
    const std::vector<uint8_t> chunk = buildChunk(3, "Three", countingBytes(67));
    ASSERT_EQ(readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), store, 0), 0);
    // Each stored byte holds its own place; without "Range", every later value sits one place earlier.
    const Program& program = store.program(0);
    // Here the glide switch trades places with the glide rate, not with the range as in version 4.
    EXPECT_EQ(program.value(kGlideSwitch), kGlideRate);
    EXPECT_EQ(program.value(kGlideRate), kGlideSwitch);
    // There is no stored range to take over, so the upgrade sets 2, shown as "8".
    EXPECT_EQ(program.value(kRange), 2);
    EXPECT_EQ(program.value(kOscAWaveform), kOscAWaveform - 1);
    EXPECT_EQ(program.value(kFilterKeytrack), kFilterKeytrack - 1 + 4);
    EXPECT_EQ(program.value(kEnvARelease), kEnvARelease - 1);
    // Four places earlier: one for the range and three for the keytracks inserted before this
    // parameter.
    EXPECT_EQ(program.value(kModBSync), kModBSync - 4);
    for (const int keytrack : {kEnvAKeytrack, kEnvBKeytrack, kModAKeytrack, kModBKeytrack})
        EXPECT_EQ(program.value(keytrack), 4) << keytrack;
}

TEST(InstrumentFile, EveryTruncatedChunkIsRejectedUntouched) {
    for (const auto& [version, storedCount] : {std::pair{3, 67}, {5, 68}, {7, kProgramParamCount}}) {
        const std::vector<uint8_t> chunk = buildChunk(version, "Cut", std::vector<uint8_t>(storedCount, 9));
        // Stops one byte short of the full chunk, so each prefix still announces more bytes than
        // it has.
        for (size_t size = 0; size < chunk.size(); ++size) {
            // A new store for each prefix keeps one wrong write from hiding in, or spilling into,
            // the next check.
            ProgramStore store;
            const auto prefix = exactCopy(chunk, size);
            const int32_t code = readInstrument(prefix.get(), static_cast<uint32_t>(size), store, 0);
            EXPECT_EQ(code, size == 0 ? kInstrumentNoData : kInstrumentNotInstrument) << version << " " << size;
            EXPECT_STREQ(store.program(0).name(), "Square") << version << " " << size;
            EXPECT_EQ(store.program(0).value(kAmpOutput), parameterDefault(kAmpOutput)) << version << " " << size;
        }
    }
}

TEST(InstrumentFile, NameLengthOf128OrMoreIsRejected) {
    for (const int length : {128, 200, 255}) {
        ProgramStore store;
        std::vector<uint8_t> chunk = buildChunk(7, std::string(127, 'x'), std::vector<uint8_t>(kProgramParamCount, 9));
        chunk[8] = static_cast<uint8_t>(length);
        // Lengthens the chunk to fit the claimed name and the values, for example 9 + 128 + 72 =
        // 209 bytes, so the buffer itself is not too short.
        chunk.resize(9 + length + kProgramParamCount, 0);
        EXPECT_EQ(readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), store, 0),
                  kInstrumentNotInstrument);
        EXPECT_STREQ(store.program(0).name(), "Square");
    }
}

TEST(InstrumentFile, CopyProgramWrapsTheDestination) {
    ProgramStore store;
    store.program(0).setName("Brass");
    store.program(0).value(kFilterFrequency) = 99;
    EXPECT_TRUE(copyProgram(store, 0, 130));
    EXPECT_STREQ(store.program(2).name(), "Brass");
    EXPECT_EQ(store.program(2).value(kFilterFrequency), 99);
    // A negative destination is refused, although ProgramStore::program would wrap -1 to 127.
    EXPECT_FALSE(copyProgram(store, 0, -1));

    store.program(5).setName("");
    // Copying treats an empty name as reading does: the copy is called "Unnamed".
    EXPECT_TRUE(copyProgram(store, 5, 6));
    EXPECT_STREQ(store.program(6).name(), "Unnamed");
}

}  // namespace
