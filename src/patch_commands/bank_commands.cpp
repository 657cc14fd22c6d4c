/*
 * Saves the whole store by building the bank in memory under the lock and writing it to disk after
 * the lock is released.
 */
#include <memory>
#include <new>

#include "patch/bank_file.h"
#include "patch/store_lock.h"
#include "patch_commands/text_editing.h"
#include "platform/file.h"
#include "util/text_format.h"

namespace {

constexpr int32_t kSaveCancelled = 1;
constexpr int32_t kSaveNoMemory = 2;

}  // namespace

int32_t saveBankFile(void* ownerWindow, char* path, const ProgramStore& store, FileDialog* dialog, StoreLock* lock) {
    char chosen[kCommandPathCapacity];
    if (!hasPath(path)) {
        if (!chooseFile(ownerWindow, dialog, kBankFileKind, true, chosen)) return kSaveCancelled;
        path = chosen;
    }
    std::unique_ptr<uint8_t[]> bank;
    int32_t size;
    {
        StoreLockGuard guard(lock);
        // Sizing and filling share one locked section, so that both calls see the same store.
        size = writeBank(nullptr, store);
        bank.reset(new (std::nothrow) uint8_t[size]);
        if (!bank) return kSaveNoMemory;
        writeBank(bank.get(), store);
    }
    // Edits path in place; a caller's own buffer needs room for the extension.
    ensureExtension(path, kBankFileKind.extension);
    const int32_t written = writeWholeFile(bank.get(), path, static_cast<uint32_t>(size));
    // A failed write, code 2, returns 0x4002.
    return written == 0 ? 0 : kFaultInFile | written;
}
