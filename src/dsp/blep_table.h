#pragma once

// The process-wide minimum-phase band-limited step, stored as the residual 2·(1 - step).
class BlepTable {
public:
    static constexpr int kLength = 128;
    static constexpr int kGuard = 2;  // copies of the end entries on either side for the 4-point reader

    // Entry 0 of the table; the first call builds it, later calls ignore their arguments.
    static const float* get(int zeroCrossings, int oversampling);
};
