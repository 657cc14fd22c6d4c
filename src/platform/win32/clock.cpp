#include "platform/clock.h"

#include <windows.h>

uint32_t tickCountMilliseconds() { return GetTickCount(); }

void sleepMilliseconds(uint32_t milliseconds) { Sleep(milliseconds); }
