#pragma once

#include <cstdint>

#include "patch/instrument_file.h"
#include "patch/patch_file.h"

class FileDialog;
class ProgramStore;
class StoreLock;

// Status codes of the bank commands besides those of patch_file.h; a rejected chunk for program n
// is kFaultInFile | n, and so is the first chunk that runs past the end of the data.
constexpr int32_t kNotBank = 0x3001;
constexpr int32_t kBankBadVersion = 0x3002;

// Fills programs 127 down to 0 from a bank held in memory, stopping at the first rejected chunk.
// Reads nothing at or past data + size; takes no lock and does no I/O.
int32_t loadBankFromMemory(const uint8_t* data, uint32_t size, ProgramStore& store,
                           EmptyName emptyName = EmptyName::unnamed);
// With no destination returns the size of the bank of all 128 programs; with one writes it and returns 0.
int32_t writeBank(uint8_t* destination, const ProgramStore& store);

// Loads a bank file, asking for it when path is absent or empty; lock, when given, is held only while
// the programs are replaced.
int32_t loadBankFile(void* ownerWindow, const char* path, ProgramStore& store, FileDialog* dialog,
                     StoreLock* lock = nullptr);
// In the editor library (patch_commands/). Saves all programs, asking for a path when none is given; a given path is
// changed in place by ensureExtension and needs room for five more characters.
int32_t saveBankFile(void* ownerWindow, char* path, const ProgramStore& store, FileDialog* dialog,
                     StoreLock* lock = nullptr);
