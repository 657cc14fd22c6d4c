#include "patch/instrument_file.h"

#include <cstring>
#include <utility>

#include "patch/program_store.h"
#include "util/text_format.h"

namespace {

constexpr uint8_t kMagic[4] = {'M', 'K', 'Z', 'i'};
constexpr int8_t kCurrentVersion = 7;
constexpr int8_t kOldestVersion = 3;
constexpr uint32_t kNameOffset = 9;
constexpr uint8_t kKeytrackOff = 4;
// Version 3 had no "Range"; its files play at the default range.
constexpr uint8_t kVersion3Range = 2;
// Versions 4 and 5 had no keytrack in the envelopes and modulators; version 3 had no "Range" either.
constexpr uint32_t kVersion4ValueCount = kProgramParamCount - 4;

uint32_t storedValueCount(int version) {
    if (version >= 6) return kProgramParamCount;
    return version >= 4 ? kVersion4ValueCount : kVersion4ValueCount - 1;
}

// Brings the stored bytes of an older version into the current layout, step by step; each step
// names the places as they stand when it runs.
void upgradeValues(uint8_t* values, int version) {
    using namespace param;
    if (version == 4) std::swap(values[kGlideSwitch], values[kRange]);
    if (version < 5) {
        // Unipolar depths become the upper half of centred ones. The places are those of the current
        // layout, so the byte converted at the pitch depth's place is the one the rotation below makes
        // "Osc Sync Mode".
        for (const int index : {kAmpModulatorDepth, kPanModulatorDepth, kPitchModulatorDepth, kWidthModulatorDepth,
                                kDetuneModulatorDepth, kFilterModulatorDepth})
            values[index] = static_cast<uint8_t>((values[index] >> 1) + 128);
    }
    if (version < 6) {
        values[kFilterKeytrack] = static_cast<uint8_t>(values[kFilterKeytrack] + 4);
        // Every envelope and modulator gains a keytrack at its end: the groups after one move up.
        std::memmove(values + kModBSpeed, values + kModBSpeed - 3, kModBKeytrack - kModBSpeed);
        std::memmove(values + kModASpeed, values + kModASpeed - 2, kModAKeytrack - kModASpeed);
        std::memmove(values + kEnvBAttack, values + kEnvBAttack - 1, kEnvBKeytrack - kEnvBAttack);
        for (const int index : {kEnvAKeytrack, kEnvBKeytrack, kModAKeytrack, kModBKeytrack})
            values[index] = kKeytrackOff;
    }
    if (version < 7) {
        // "Osc Sync Mode" moves from the end of the oscillator group to the front of its routing.
        const uint8_t syncMode = values[kPitchModulatorDepth];
        std::memmove(values + kPitchEnvelopeSelect, values + kOscSyncMode, kPitchModulatorDepth - kOscSyncMode);
        values[kOscSyncMode] = syncMode;
    }
}

// Places the stored bytes of version by their layout.
void unpackValues(uint8_t* values, const uint8_t* stored, int version) {
    using namespace param;
    if (version == 3) {
        // Glide's rate came before its switch, and "Range" did not exist.
        std::memcpy(values, stored, kGlideSwitch);
        values[kGlideRate] = stored[kGlideSwitch];
        values[kGlideSwitch] = stored[kGlideRate];
        values[kRange] = kVersion3Range;
        std::memcpy(values + kOscSyncMode, stored + kRange, kVersion4ValueCount - kOscSyncMode);
    } else {
        std::memcpy(values, stored, storedValueCount(version));
    }
}

}  // namespace

int32_t writeInstrument(uint8_t* destination, const ProgramStore& store, int32_t program) {
    const Program& source = store.program(program);
    const uint32_t nameLength = textLength(source.name());
    const uint32_t size = kNameOffset + nameLength + kProgramParamCount;
    if (destination == nullptr) return static_cast<int32_t>(size);
    std::memcpy(destination, kMagic, 4);
    const uint32_t word = ((size - kChunkHeaderSize) << 8) | static_cast<uint8_t>(kCurrentVersion);
    for (int i = 0; i < 4; ++i) destination[4 + i] = static_cast<uint8_t>(word >> (8 * i));
    destination[8] = static_cast<uint8_t>(nameLength);
    std::memcpy(destination + kNameOffset, source.name(), nameLength);
    uint8_t* values = destination + kNameOffset + nameLength;
    for (int index = 0; index < kProgramParamCount; ++index) values[index] = source.value(index);
    return 0;
}

int32_t readInstrument(const uint8_t* data, uint32_t size, ProgramStore& store, int32_t program, EmptyName emptyName) {
    if (size == 0) return kInstrumentNoData;
    if (size < kNameOffset || std::memcmp(data, kMagic, 4) != 0) return kInstrumentNotInstrument;
    const int version = static_cast<int8_t>(data[4]);
    const int nameLength = static_cast<int8_t>(data[8]);
    if (nameLength < 0 || kNameOffset + nameLength > size) return kInstrumentNotInstrument;
    const bool known = version >= kOldestVersion && version <= kCurrentVersion;
    const uint32_t valuesOffset = kNameOffset + nameLength;
    if (known && valuesOffset + storedValueCount(version) > size) return kInstrumentNotInstrument;

    char name[kMaxNameLength + 1];
    copyTextN(name, reinterpret_cast<const char*>(data + kNameOffset), static_cast<uint32_t>(nameLength));
    Program& target = store.program(program);
    target.setName(nameLength == 0 && emptyName == EmptyName::unnamed ? "Unnamed" : name);
    if (!known) return kInstrumentBadVersion;

    uint8_t values[kProgramParamCount];
    unpackValues(values, data + valuesOffset, version);
    upgradeValues(values, version);
    for (int index = 0; index < kProgramParamCount; ++index) target.value(index) = values[index];
    return 0;
}

bool copyProgram(ProgramStore& store, int32_t source, int32_t destination) {
    if (destination < 0) return false;
    uint8_t chunk[kMaxChunkSize];
    const int32_t size = writeInstrument(nullptr, store, source);
    writeInstrument(chunk, store, source);
    readInstrument(chunk, static_cast<uint32_t>(size), store, destination);
    return true;
}
