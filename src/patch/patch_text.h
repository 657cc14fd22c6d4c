#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patch/program.h"

class ProgramStore;

// Programs as readable text, one block per program:
//
//   # a comment
//   program 0 "Fat Bass"
//   Oscillator A Waveform = Ramp
//   Filter Frequency = 00329.63 Hz
//   Mixer Noise = step 12
//
// A parameter is named as hosts see it and valued by the display text hosts see for one of its
// steps, or by "step N". "byte N" gives a stored byte beyond the top step, as older files and hosts
// can leave behind, so that every stored program survives the text unchanged. A parameter left out
// keeps the built-in patch's value.

// One block for program n; parameters that equal the built-in patch are left out.
std::string programText(const ProgramStore& store, int32_t n);

struct PatchTextResult {
    // The programs the text gave, and the line each block began on (0 for programs not given).
    std::bitset<kProgramCount> given;
    uint32_t firstLine[kProgramCount] = {};
    // One "FILE:LINE: what" per fault; empty when the text is good.
    std::vector<std::string> errors;
};

// Sets every program the text gives, starting from the built-in patch; programs not given are left
// alone. fileName only labels the errors. A program with an error may be partly set.
PatchTextResult parsePatchText(std::string_view text, std::string_view fileName, ProgramStore& store);
