#pragma once

#include <cstdint>

#include "patch/program.h"

// The 128 programs; every program number is taken modulo 128.
class ProgramStore {
public:
    ProgramStore();
    Program& program(int32_t n) { return programs_[n & (kProgramCount - 1)]; }
    const Program& program(int32_t n) const { return programs_[n & (kProgramCount - 1)]; }
    // Sets program n to the built-in patch "Square" with every default value.
    void initProgram(int32_t n);
    // Selector 0 writes the plug-in's short name; selector 1 stores text as program n's name or,
    // with store false, copies the name out (room for kMaxNameLength + 1 characters).
    void programName(char* text, int selector, int32_t n, bool store);

private:
    Program programs_[kProgramCount];
};
