#pragma once

#include <cstdint>

struct FileBytes;
class FileDialog;

// Status codes shared by the file commands.
constexpr int32_t kDialogCancelled = 0x1000;
constexpr int32_t kNoMemory = 0x2000;
constexpr int32_t kCannotOpen = 0x3000;
// ORed with a detail: a fault inside the file.
constexpr int32_t kFaultInFile = 0x4000;

// Room for a chosen path and the extension that saving may append to it.
constexpr uint32_t kCommandPathCapacity = 520;

// What the dialogs of one kind of patch file show and what its saved names end in.
struct PatchFileKind {
    const char* openTitle;
    const char* saveTitle;
    const char* filterName;
    const char* pattern;
    const char* extension;
};

constexpr PatchFileKind kInstrumentFileKind = {"Load Instrument", "Save Instrument", "Tolvenar Brel Instrument",
                                               "*.mkzi", ".mkzi"};
constexpr PatchFileKind kBankFileKind = {"Load Bank (128i)", "Save Bank (128i)", "Tolvenar Brel Bank", "*.mkzb",
                                         ".mkzb"};

// An absent or empty path means the user is asked for one.
inline bool hasPath(const char* path) { return path != nullptr && path[0] != '\0'; }

// Asks the user for a file into chosen (cleared first); false when cancelled, failed or without a dialog.
bool chooseFile(void* ownerWindow, FileDialog* dialog, const PatchFileKind& kind, bool save,
                char (&chosen)[kCommandPathCapacity]);

// Reads a whole patch file: 0, kCannotOpen (missing or empty) or kNoMemory.
int32_t readPatchFile(const char* path, FileBytes& bytes);
