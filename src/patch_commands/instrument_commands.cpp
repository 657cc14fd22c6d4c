/*
 * Loads one program from an instrument file or saves one to it. Both commands ask for a path when
 * none is given and hold the lock just while bytes and store are converted, with file access
 * outside it. Their status codes differ, so a result has to be read according to the command it
 * came from.
 */
#include "patch/instrument_file.h"
#include "patch/patch_file.h"
#include "patch/store_lock.h"
#include "patch_commands/text_editing.h"
#include "platform/file.h"
#include "util/text_format.h"

namespace {

constexpr int32_t kSaveCancelled = 1;
constexpr int32_t kSaveFileCodeScale = 1000;
constexpr int32_t kSaveFileCodeDetail = 4;

}  // namespace

int32_t loadInstrumentFile(void* ownerWindow, const char* path, int32_t program, ProgramStore& store,
                           FileDialog* dialog, StoreLock* lock) {
    char chosen[kCommandPathCapacity];
    if (!hasPath(path)) {
        if (!chooseFile(ownerWindow, dialog, kInstrumentFileKind, false, chosen)) return kDialogCancelled;
        path = chosen;
    }
    FileBytes bytes;
    const int32_t read = readPatchFile(path, bytes);
    if (read != 0) return read;
    // Taken after the read has succeeded, so a cancelled dialog or an unreadable file leaves
    // without locking.
    StoreLockGuard guard(lock);
    const int32_t result = readInstrument(bytes.data.get(), bytes.size, store, program);
    return result == 0 ? 0 : kFaultInFile | result;
}

int32_t saveInstrumentFile(void* ownerWindow, char* path, int32_t program, const ProgramStore& store,
                           FileDialog* dialog, StoreLock* lock) {
    char chosen[kCommandPathCapacity];
    if (!hasPath(path)) {
        if (!chooseFile(ownerWindow, dialog, kInstrumentFileKind, true, chosen)) return kSaveCancelled;
        path = chosen;
    }
    // A chunk never exceeds kMaxChunkSize, so it needs no allocation.
    uint8_t chunk[kMaxChunkSize];
    int32_t size;
    {
        StoreLockGuard guard(lock);
        size = writeInstrument(nullptr, store, program);
        writeInstrument(chunk, store, program);
    }
    // Changes the caller's buffer when it supplied the path, so that buffer needs room for the
    // extension.
    ensureExtension(path, kInstrumentFileKind.extension);
    const int32_t written = writeWholeFile(chunk, path, static_cast<uint32_t>(size));
    // Write code 1 becomes 1004 and code 2 becomes 2004.
    return written == 0 ? 0 : written * kSaveFileCodeScale + kSaveFileCodeDetail;
}
