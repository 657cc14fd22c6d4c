#include "platform/thread_identity.h"

#include <pthread.h>

uintptr_t currentThreadIdentity() { return static_cast<uintptr_t>(pthread_self()); }
