#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A stereo 32-bit float WAV file as vsthost writes it.
struct StereoWav {
    int sampleRate = 0;
    std::vector<float> left;
    std::vector<float> right;
};

// False with a message when the file is missing or is not 2-channel IEEE float at 32 bits.
bool readStereoWav(const std::string& path, StereoWav& wav, std::string& error);
