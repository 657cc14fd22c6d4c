/*
 * Estimates a pitch from one long spectrum. The samples are windowed and zero-padded, the
 * strongest bin is found, and whole fractions of its frequency are then searched for a lower peak
 * strong enough to replace it. The chosen bin is finally interpolated between its neighbours and
 * converted to Hz.
 */
#include "pitch.h"

#include "analysis/fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

// Zero padding to this many points puts spectrum bins 0.05 Hz apart at 48 kHz.
constexpr size_t kSpectrumSize = size_t{1} << 20;
// A peak this strong relative to the strongest one, at a whole fraction of its frequency, is the fundamental.
constexpr double kSubharmonicShare = 0.2;
constexpr int kLargestDivisor = 8;
constexpr double kLowestFrequency = 20.0;

// The strongest bin in [low, high), or 0 when there is none.
size_t strongestBin(const std::vector<double>& magnitude, size_t low, size_t high) {
    // Keeping clear of the first and last bins guarantees that refinedBin can read both neighbours
    // of the result, and leaves 0 free to mean "none".
    high = std::min(high, magnitude.size() - 1);
    size_t best = 0;
    for (size_t bin = std::max<size_t>(low, 1); bin < high; ++bin)
        if (best == 0 || magnitude[bin] > magnitude[best]) best = bin;
    return best;
}

// Needs a bin with a neighbour on each side. With logs 1, 3, 2 the curvature is -3 and the shift
// 0.5 * (1 - 2) / -3, about 0.17 of a bin upwards. Without a downward curve there is no maximum to
// fit, so the bin stays as it is. The tiny addend keeps the logarithm of zero finite.
double refinedBin(const std::vector<double>& magnitude, size_t bin) {
    const double before = std::log(magnitude[bin - 1] + 1e-30), at = std::log(magnitude[bin] + 1e-30),
                 after = std::log(magnitude[bin + 1] + 1e-30);
    const double curvature = before - 2 * at + after;
    return static_cast<double>(bin) + (curvature < 0 ? 0.5 * (before - after) / curvature : 0.0);
}

}  // namespace

double estimateFundamental(const std::vector<float>& samples, size_t from, size_t count, int sampleRate) {
    count = std::min(count, samples.size() > from ? samples.size() - from : 0);
    // Samples beyond the transform size would be written past the end of spectrum.
    count = std::min(count, kSpectrumSize);
    if (count < 2) return 0;
    std::vector<std::complex<double>> spectrum(kSpectrumSize);
    for (size_t i = 0; i < count; ++i) {
        const double window =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count - 1));
        spectrum[i] = window * samples[from + i];
    }
    fourierTransform(spectrum);
    std::vector<double> magnitude(kSpectrumSize / 2);
    for (size_t bin = 0; bin < magnitude.size(); ++bin) magnitude[bin] = std::abs(spectrum[bin]);
    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(kSpectrumSize);
    const auto lowest = static_cast<size_t>(kLowestFrequency / binWidth);
    size_t peak = strongestBin(magnitude, lowest, magnitude.size());
    if (peak == 0 || magnitude[peak] == 0) return 0;
    // The largest divisor goes first so that the lowest qualifying peak wins. If 300 Hz is
    // strongest and 100 Hz has half its magnitude, divisor 3 finds 100 Hz.
    for (int divisor = kLargestDivisor; divisor >= 2; --divisor) {
        const double centre = static_cast<double>(peak) / divisor;
        // The 3% margin either side allows for a peak that is not an exact multiple: for peak bin
        // 6000 and divisor 3 it searches about 1940 to 2060.
        const size_t candidate =
            strongestBin(magnitude, static_cast<size_t>(centre * 0.97), static_cast<size_t>(centre * 1.03));
        if (candidate > lowest && magnitude[candidate] >= kSubharmonicShare * magnitude[peak]) {
            peak = candidate;
            break;
        }
    }
    return refinedBin(magnitude, peak) * binWidth;
}
