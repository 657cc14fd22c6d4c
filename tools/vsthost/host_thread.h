#pragma once

#include <functional>

// Runs work on a new thread made the way the platform's hosts make theirs and waits for it. On
// Windows that is CreateThread, whose threads start with the x87 unit at 53-bit precision.
void runOnHostThread(const std::function<void()>& work);
