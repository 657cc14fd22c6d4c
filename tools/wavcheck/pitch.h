#pragma once

#include <cstddef>
#include <vector>

// The fundamental frequency in Hz of samples[from, from + count): the lowest strong peak of a
// Hann-windowed, zero-padded spectrum, refined by a parabola through the log magnitudes. 0 when
// the range is empty or silent.
double estimateFundamental(const std::vector<float>& samples, size_t from, size_t count, int sampleRate);
