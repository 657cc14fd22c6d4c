#pragma once

// The test program's operator new counts its calls between these two; every allocation passes there.
void startCountingAllocations();
// Ends the count and returns it.
long stopCountingAllocations();
