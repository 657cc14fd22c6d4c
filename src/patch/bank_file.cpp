#include "patch/bank_file.h"

#include <cstring>

#include "patch/instrument_file.h"
#include "patch/program_store.h"
#include "patch/store_lock.h"
#include "platform/file.h"

namespace {

constexpr uint8_t kMagic[4] = {'M', 'K', 'Z', 'b'};
constexpr uint8_t kVersion = 1;
constexpr uint32_t kHeaderSize = 8;

uint32_t readWord(const uint8_t* data) {
    return data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
}

void writeWord(uint8_t* destination, uint32_t word) {
    for (int i = 0; i < 4; ++i) destination[i] = static_cast<uint8_t>(word >> (8 * i));
}

}  // namespace

int32_t loadBankFromMemory(const uint8_t* data, uint32_t size, ProgramStore& store, EmptyName emptyName) {
    if (size == 0) return kCannotOpen;
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) return kNotBank;
    if (size <= 4 || data[4] != kVersion) return kBankBadVersion;
    uint32_t offset = kHeaderSize;
    for (int32_t n = kProgramCount - 1; n >= 0; --n) {
        const uint32_t left = size > offset ? size - offset : 0;
        if (left < kChunkHeaderSize) return kFaultInFile | n;
        const uint32_t length = (readWord(data + offset + 4) >> 8) + kChunkHeaderSize;
        if (length > left || readInstrument(data + offset, length, store, n, emptyName) != 0) return kFaultInFile | n;
        offset += length;
    }
    return 0;
}

int32_t writeBank(uint8_t* destination, const ProgramStore& store) {
    uint32_t total = kHeaderSize;
    for (int32_t n = kProgramCount - 1; n >= 0; --n) total += writeInstrument(nullptr, store, n);
    if (destination == nullptr) return static_cast<int32_t>(total);
    std::memcpy(destination, kMagic, sizeof kMagic);
    writeWord(destination + 4, ((total - kHeaderSize) << 8) | kVersion);
    uint8_t* chunk = destination + kHeaderSize;
    for (int32_t n = kProgramCount - 1; n >= 0; --n) {
        const int32_t length = writeInstrument(nullptr, store, n);
        writeInstrument(chunk, store, n);
        chunk += length;
    }
    return 0;
}

int32_t loadBankFile(void* ownerWindow, const char* path, ProgramStore& store, FileDialog* dialog, StoreLock* lock) {
    char chosen[kCommandPathCapacity];
    if (!hasPath(path)) {
        if (!chooseFile(ownerWindow, dialog, kBankFileKind, false, chosen)) return kDialogCancelled;
        path = chosen;
    }
    FileBytes bytes;
    const int32_t read = readPatchFile(path, bytes);
    if (read != 0) return read;
    StoreLockGuard guard(lock);
    return loadBankFromMemory(bytes.data.get(), bytes.size, store);
}
