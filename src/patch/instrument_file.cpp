#include "patch/instrument_file.h"

#include <cstring>
#include <utility>

#include "patch/program_store.h"
#include "patch/text_format.h"

namespace {

constexpr uint8_t kMagic[4] = {'M', 'K', 'Z', 'i'};
constexpr int8_t kCurrentVersion = 7;
constexpr int8_t kOldestVersion = 3;
constexpr uint32_t kNameOffset = 9;
constexpr uint8_t kKeytrackOff = 4;

uint32_t storedValueCount(int version) {
    if (version >= 6) return 72;
    return version >= 4 ? 68 : 67;
}

// Brings the stored bytes of an older version into the current layout, step by step.
void upgradeValues(uint8_t* values, int version) {
    if (version == 4) std::swap(values[7], values[9]);
    if (version < 5) {
        for (const int index : {3, 6, 14, 20, 29, 42}) values[index] = static_cast<uint8_t>((values[index] >> 1) + 128);
    }
    if (version < 6) {
        values[36] = static_cast<uint8_t>(values[36] + 4);
        std::memmove(values + 65, values + 62, 6);
        std::memmove(values + 58, values + 56, 6);
        std::memmove(values + 53, values + 52, 4);
        for (const int index : {52, 57, 64, 71}) values[index] = kKeytrackOff;
    }
    if (version < 7) {
        const uint8_t last = values[14];
        std::memmove(values + 11, values + 10, 4);
        values[10] = last;
    }
}

// Places the stored bytes of version by their layout.
void unpackValues(uint8_t* values, const uint8_t* stored, int version) {
    if (version == 3) {
        std::memcpy(values, stored, 7);
        values[8] = stored[7];
        values[7] = stored[8];
        values[9] = 2;
        std::memcpy(values + 10, stored + 9, 58);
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

int32_t readInstrument(const uint8_t* data, uint32_t size, ProgramStore& store, int32_t program) {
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
    target.setName(nameLength == 0 ? "Unnamed" : name);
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
