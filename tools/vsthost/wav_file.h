#pragma once

#include <string>
#include <vector>

// Writes interleaved stereo samples as a 32-bit float WAV file; false when the file cannot be written.
bool writeFloatWav(const std::string& path, const std::vector<float>& interleaved, int sampleRate);
