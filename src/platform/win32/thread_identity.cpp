#include "platform/thread_identity.h"

#include <windows.h>

uintptr_t currentThreadIdentity() { return GetCurrentThreadId(); }
