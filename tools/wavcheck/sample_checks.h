#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "wav_reader.h"

// A range of frames; count is cut to what the files hold.
struct FrameRange {
    size_t from = 0;
    size_t count = static_cast<size_t>(-1);
};

// Each check prints one line saying what it found and returns true when it holds.

// Every sample of both channels in range is exactly 0 (or, with sounding, at least one is not).
bool checkSilent(const StereoWav& wav, FrameRange range, bool sounding);
// Both files have the same length and the same bits in range.
bool checkSame(const StereoWav& a, const StereoWav& b, FrameRange range);
// Every sample of sum is the float sum of offset and the sample of alone, and alone is not silent.
bool checkAdded(const StereoWav& sum, const StereoWav& alone, float offset);
// Prints the largest sample difference and the RMS of the difference relative to the RMS of a, in dB;
// true when that ratio is at most limitDb.
bool checkClose(const StereoWav& a, const StereoWav& b, double limitDb);
// The frames at which sound starts after at least gap silent frames (the file's start counting as
// silence) are exactly expected.
bool checkOnsets(const StereoWav& wav, size_t gap, const std::vector<size_t>& expected);
