#pragma once

#include <cstdint>

#include "patch/program.h"

// The 128 programs; every program number is taken modulo 128.
class ProgramStore {
public:
    ProgramStore();
    Program& program(int32_t n) { return programs[n & (kProgramCount - 1)]; }
    const Program& program(int32_t n) const { return programs[n & (kProgramCount - 1)]; }
    // Sets program n to the built-in patch "Square" with every default value.
    void initProgram(int32_t n);

private:
    Program programs[kProgramCount];
};

// Copies name and values.
void copyProgramInto(Program& destination, const Program& source);
// Copies every program of from into to.
void copyPrograms(const ProgramStore& from, ProgramStore& to);
