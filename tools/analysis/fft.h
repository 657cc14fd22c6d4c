/*
 * Computes an unnormalised discrete Fourier transform by putting the samples into bit-reversed
 * order and then merging ever longer blocks.
 */
#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

// In-place radix-2 forward transform; the size must be a power of two.
inline void fourierTransform(std::vector<std::complex<double>>& data) {
    const size_t n = data.size();
    // j follows i with its bits reversed. For n = 8 it runs 4, 2, 6, so 1 swaps with 4 and 3 with
    // 6; i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> twiddle(1);
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> odd = data[start + k + length / 2] * twiddle;
                data[start + k + length / 2] = data[start + k] - odd;
                data[start + k] += odd;
                twiddle *= step;
            }
        }
    }
}
