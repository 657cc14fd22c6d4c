#include "sound_likeness.h"

#include "analysis/fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

std::vector<double> logSpectrogram(const std::vector<float>& samples, int sampleRate) {
    const size_t frame = samples.size() / kSpectrogramFrames;
    size_t size = 1;
    while (size < frame) size <<= 1;
    const double binWidth = static_cast<double>(sampleRate) / static_cast<double>(size);
    const double bandRatio = std::pow(kHighestBandHz / kLowestBandHz, 1.0 / kSpectrogramBands);
    std::vector<double> cells(kSpectrogramBands * kSpectrogramFrames, 0.0);
    for (size_t row = 0; row < kSpectrogramFrames && frame > 1; ++row) {
        std::vector<std::complex<double>> spectrum(size);
        for (size_t i = 0; i < frame; ++i) {
            const double window =
                0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(frame - 1));
            spectrum[i] = window * samples[row * frame + i];
        }
        fourierTransform(spectrum);
        for (size_t band = 0; band < kSpectrogramBands; ++band) {
            const double low = kLowestBandHz * std::pow(bandRatio, static_cast<double>(band));
            // A band narrower than a bin takes the bin it lies in.
            const auto first = static_cast<size_t>(low / binWidth + 0.5);
            const auto last = std::max(first + 1, static_cast<size_t>(low * bandRatio / binWidth + 0.5));
            double power = 0;
            for (size_t bin = first; bin < last && bin <= size / 2; ++bin) power += std::norm(spectrum[bin]);
            cells[row * kSpectrogramBands + band] = power;
        }
    }
    const double loudest = *std::max_element(cells.begin(), cells.end());
    const double floor = loudest > 0 ? loudest * std::pow(10.0, -kSpectrogramRangeDb / 10) : 1e-300;
    for (double& cell : cells) cell = 10 * std::log10(std::max(cell, floor) / floor);
    return cells;
}

double spectrogramCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (const double x : v) sum += x;
        return v.empty() ? 0 : sum / static_cast<double>(v.size());
    };
    const double meanA = mean(a), meanB = mean(b);
    double product = 0, squaresA = 0, squaresB = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        product += (a[i] - meanA) * (b[i] - meanB);
        squaresA += (a[i] - meanA) * (a[i] - meanA);
        squaresB += (b[i] - meanB) * (b[i] - meanB);
    }
    if (squaresA == 0 || squaresB == 0) return squaresA == squaresB ? 1 : 0;
    return product / std::sqrt(squaresA * squaresB);
}
