#pragma once

#include <cstddef>
#include <vector>

// Figures of a sound for judging a program by ear's proxy. Levels are in dB relative to full scale
// (20·log10), computed over both channels of the range.

struct LevelFigures {
    double rmsDb = -300;
    double peakDb = -300;
};

// The course of the level in windows of window frames: when the loudest window starts, how far the
// last whole window lies below it.
struct EnvelopeFigures {
    size_t loudestAt = 0;  // frames from the start of the range
    double loudestDb = -300;
    double lastBelowDb = 0;
    bool lastSilent = false;
};

LevelFigures measureLevel(const std::vector<float>& left, const std::vector<float>& right, size_t from, size_t count);
EnvelopeFigures measureEnvelope(const std::vector<float>& left, const std::vector<float>& right, size_t from,
                                size_t count, size_t window);
// The share, 0 to 1, of the energy of samples[from, from + count) that lies below hz; 0 for silence.
double energyShareBelow(const std::vector<float>& samples, size_t from, size_t count, int sampleRate, double hz);
// The spectral centroid of each window in Hz, for the windows no more than 30 dB below the loudest
// one (quieter ones have no meaningful centroid); its largest value divided by its smallest.
double centroidSpan(const std::vector<float>& samples, size_t from, size_t count, int sampleRate, size_t window);
