#include <cstdio>

#include "commands.h"

int editCommand(const Arguments&) {
    std::printf("editor support not built\n");
    return 2;
}
