#pragma once

#include <string>
#include <vector>

// Writes interleaved stereo samples as a 32-bit float WAV file, whole or not at all; an empty answer, or why
// the file cannot be written.
std::string writeFloatWav(const std::string& path, const std::vector<float>& interleaved, int sampleRate);
