#pragma once

#include <cstdint>

class FileDialog;
class ProgramStore;
class StoreLock;

// Status codes of readInstrument.
constexpr int32_t kInstrumentNoData = 1;
// Also given to a chunk that ends before its name or parameter bytes do.
constexpr int32_t kInstrumentNotInstrument = 2;
constexpr int32_t kInstrumentBadVersion = 4;

constexpr uint32_t kChunkHeaderSize = 8;
// A chunk with the longest name: header, length byte, 127 characters and 72 values.
constexpr uint32_t kMaxChunkSize = 208;

// With no destination returns the chunk size of program; with one writes the chunk and returns 0.
int32_t writeInstrument(uint8_t* destination, const ProgramStore& store, int32_t program);
// What a chunk's empty name becomes: "Unnamed", as the plug-in's file loads and program copies give it, or
// kept empty, where a name must read back as it was written (session state, patch text).
enum class EmptyName { unnamed, kept };

// Reads one chunk of versions 3 to 7 into program; reads nothing at or past data + size.
int32_t readInstrument(const uint8_t* data, uint32_t size, ProgramStore& store, int32_t program,
                       EmptyName emptyName = EmptyName::unnamed);
// Copies name and values of source into destination (taken modulo 128); false for a negative destination.
bool copyProgram(ProgramStore& store, int32_t source, int32_t destination);

// The editor library's Load and Save instrument commands (patch_commands/) for one program, asking for a path when none
// is given. Load codes: 0, kDialogCancelled, kNoMemory, kCannotOpen, kFaultInFile | readInstrument's code. Save codes:
// 0, 1 (no path chosen), 2 (no memory), writeWholeFile's code × 1000 + 4. A given save path is changed in place by
// ensureExtension and needs room for five more characters. lock, when given, is held only while the store is read or
// changed.
int32_t loadInstrumentFile(void* ownerWindow, const char* path, int32_t program, ProgramStore& store,
                           FileDialog* dialog, StoreLock* lock = nullptr);
int32_t saveInstrumentFile(void* ownerWindow, char* path, int32_t program, const ProgramStore& store,
                           FileDialog* dialog, StoreLock* lock = nullptr);
