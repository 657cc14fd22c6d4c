#pragma once

#include <cstdint>
#include <vector>

#include "formats/vst3/abi.h"

// Whole states through the host's byte streams.

// Reads the stream to its end; false when the host's stream fails or holds more than a state can be.
bool readWholeStream(vst3::IBStream* stream, std::vector<uint8_t>& bytes);
bool writeWholeStream(vst3::IBStream* stream, const std::vector<uint8_t>& bytes);
