#pragma once

#include <cstddef>
#include <vector>

// How alike two sounds are, as the correlation of their log spectrograms: the signal is cut into
// kSpectrogramFrames equal frames, each frame's power is summed into kSpectrogramBands bands spaced
// evenly in pitch from kLowestBandHz to kHighestBandHz and taken in dB, with a floor
// kSpectrogramRangeDb below the loudest cell so that silence and noise far under the sound count
// alike. Two renders of one phrase correlate near 1 when they share their spectrum and its course
// in time, whatever their overall level.
constexpr size_t kSpectrogramBands = 32;
constexpr size_t kSpectrogramFrames = 48;
constexpr double kLowestBandHz = 40;
constexpr double kHighestBandHz = 16000;
constexpr double kSpectrogramRangeDb = 80;

// kSpectrogramFrames rows of kSpectrogramBands values in dB, row after row.
std::vector<double> logSpectrogram(const std::vector<float>& samples, int sampleRate);
// Pearson correlation of two spectrograms of the same size; 1 when both are flat.
double spectrogramCorrelation(const std::vector<double>& a, const std::vector<double>& b);
