#include "platform/path.h"

uint32_t lowerCaseStart(const char* path) {
    uint32_t start = 0;
    for (uint32_t i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '/') start = i + 1;
    }
    return start;
}
