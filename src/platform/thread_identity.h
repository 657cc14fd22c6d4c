#pragma once

#include <cstdint>

// A number that tells the calling thread from every other running thread; never 0. Cheap, and it
// allocates nothing, so the audio thread may ask for it on every call.
uintptr_t currentThreadIdentity();
