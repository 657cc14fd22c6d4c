#include "platform/path.h"

// Windows paths ignore letter case, so the whole chosen path is lower-cased.
uint32_t lowerCaseStart(const char*) { return 0; }
