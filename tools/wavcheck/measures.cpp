/*
 * Measures level, loudness course and spectral balance over a stretch of samples. Each measurement
 * first cuts its frame count to the data, then works on power: mean squares for levels,
 * Hann-windowed spectra for the frequency figures. Decibel conversion comes last, so averages and
 * sums are taken on linear values. Nothing is kept between calls. Stereo functions take the length
 * from the left channel, so the right one must be at least as long.
 */
#include "measures.h"

#include "analysis/fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double kSilentDb = -300;
// Windows this far below the loudest one are ignored by the centroid.
constexpr double kCentroidFloorDb = 30;

// Takes a squared amplitude, hence the factor 10: amplitude 0.5 is power 0.25, about -6 dB. Zero
// maps to a finite floor so that differences between two levels stay finite.
double toDb(double power) { return power > 0 ? 10 * std::log10(power) : kSilentDb; }

// With 100 samples, from 90 and count 20 this gives 10. Testing size > from first keeps the
// unsigned subtraction from wrapping when the range starts past the end.
size_t clampCount(size_t size, size_t from, size_t count) { return std::min(count, size > from ? size - from : 0); }

double windowPower(const std::vector<float>& left, const std::vector<float>& right, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i)
        sum += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
    return count == 0 ? 0 : sum / static_cast<double>(2 * count);
}

size_t powerOfTwoAtLeast(size_t count) {
    size_t size = 1;
    while (size < count) size <<= 1;
    return size;
}

// The power spectrum of a Hann-windowed stretch, bins 0 to size / 2.
std::vector<double> powerSpectrum(const std::vector<float>& samples, size_t from, size_t count) {
    // The unfilled tail stays zero, so 1000 samples become a 1024-point transform.
    std::vector<std::complex<double>> spectrum(powerOfTwoAtLeast(count));
    for (size_t i = 0; i < count; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                                   static_cast<double>(std::max<size_t>(count - 1, 1)));
        spectrum[i] = window * samples[from + i];
    }
    fourierTransform(spectrum);
    // The input is real, so the bins above size / 2 only mirror those below.
    std::vector<double> power(spectrum.size() / 2 + 1);
    for (size_t bin = 0; bin < power.size(); ++bin) power[bin] = std::norm(spectrum[bin]);
    return power;
}

}  // namespace

LevelFigures measureLevel(const std::vector<float>& left, const std::vector<float>& right, size_t from, size_t count) {
    count = clampCount(left.size(), from, count);
    LevelFigures figures;
    float peak = 0;
    for (size_t i = from; i < from + count; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    figures.rmsDb = toDb(windowPower(left, right, from, count));
    // Squaring the peak turns the amplitude into the power that toDb expects.
    figures.peakDb = toDb(static_cast<double>(peak) * peak);
    return figures;
}

EnvelopeFigures measureEnvelope(const std::vector<float>& left, const std::vector<float>& right, size_t from,
                                size_t count, size_t window) {
    count = clampCount(left.size(), from, count);
    EnvelopeFigures figures;
    if (window == 0 || count < window) return figures;
    // Starting below any possible power lets even a silent first window become the loudest, so
    // loudest is never negative when converted.
    double loudest = -1, last = 0;
    // Only whole windows count: 2500 frames with a window of 1000 are measured at 0 and 1000, and
    // the last 500 are left out. On equal power the earlier window stays the loudest.
    for (size_t start = 0; start + window <= count; start += window) {
        last = windowPower(left, right, from + start, window);
        if (last > loudest) {
            loudest = last;
            figures.loudestAt = start;
        }
    }
    figures.loudestDb = toDb(loudest);
    figures.lastBelowDb = figures.loudestDb - toDb(last);
    figures.lastSilent = last == 0;
    return figures;
}

double energyShareBelow(const std::vector<float>& samples, size_t from, size_t count, int sampleRate, double hz) {
    count = clampCount(samples.size(), from, count);
    if (count < 2) return 0;
    const std::vector<double> power = powerSpectrum(samples, from, count);
    // Twice the bin count less one recovers the transform size: 513 bins mean 1024 points, 46.875
    // Hz apart at 48 kHz. The check for two samples above keeps this divisor from being zero.
    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(2 * (power.size() - 1));
    double below = 0, total = 0;
    for (size_t bin = 0; bin < power.size(); ++bin) {
        total += power[bin];
        if (static_cast<double>(bin) * binWidth < hz) below += power[bin];
    }
    return total > 0 ? below / total : 0;
}

double centroidSpan(const std::vector<float>& samples, size_t from, size_t count, int sampleRate, size_t window) {
    count = clampCount(samples.size(), from, count);
    std::vector<std::pair<double, double>> windows;  // power, centroid
    double loudest = 0;
    // A window of 0 would never advance, and a window of 1 would give a single bin and a zero
    // divisor in binWidth.
    for (size_t start = 0; window > 1 && start + window <= count; start += window) {
        const std::vector<double> power = powerSpectrum(samples, from + start, window);
        const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(2 * (power.size() - 1));
        double total = 0, weighted = 0;
        // Bin 0 is skipped so that a constant offset does not pull the centroid down. It also
        // makes each stored centroid positive, which lets 0 mean "none yet" further down.
        for (size_t bin = 1; bin < power.size(); ++bin) {
            total += power[bin];
            weighted += power[bin] * static_cast<double>(bin) * binWidth;
        }
        if (total > 0) windows.emplace_back(total, weighted / total);
        loudest = std::max(loudest, total);
    }
    double lowest = 0, highest = 0;
    for (const auto& [power, centroid] : windows) {
        // The loudest window is known only after the first loop, hence the second pass. If it lies
        // at 10 dB, windows under -20 dB are dropped.
        if (toDb(power) < toDb(loudest) - kCentroidFloorDb) continue;
        lowest = lowest == 0 ? centroid : std::min(lowest, centroid);
        highest = std::max(highest, centroid);
    }
    // One remaining window gives 1, a steady centroid; no windows give 0.
    return lowest > 0 ? highest / lowest : 0;
}
