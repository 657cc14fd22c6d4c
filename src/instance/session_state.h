#pragma once

#include <cstddef>
#include <cstdint>

#include "patch/parameter_table.h"
#include "patch/program_store.h"

// Everything a host session keeps of one instance: all programs with their names, the current
// program and the global settings.
struct SessionState {
    ProgramStore programs;
    uint8_t globals[kGlobalParamCount] = {};
    int32_t currentProgram = 0;
};

// Bytes 0 to 3 "BRLs", 4 the version, 5 the current program, 6 to 13 the global steps in index order,
// then a whole bank file (all 128 programs as instrument chunks). A reader refuses any other version,
// so a later layout takes the next number.
constexpr uint8_t kSessionStateVersion = 1;
constexpr uint32_t kSessionHeaderSize = 14;

// With no destination returns the size of the state; with one writes it and returns that size.
uint32_t writeSessionState(uint8_t* destination, const SessionState& state);
// Reads a state into state; false for a foreign, damaged or newer one (state is then to be discarded).
bool readSessionState(const uint8_t* data, size_t size, SessionState& state);
