#pragma once

#include <cstring>

#include "patch/program.h"

// True when reread holds what written back from original must give: the same values and name, except
// that an empty name comes back as "Unnamed".
inline bool sameProgram(const Program& original, const Program& reread) {
    const char* name = original.name()[0] == 0 ? "Unnamed" : original.name();
    if (std::strcmp(name, reread.name()) != 0) return false;
    for (uint32_t index = 0; index < kProgramParamCount; ++index)
        if (original.value(index) != reread.value(index)) return false;
    return true;
}
