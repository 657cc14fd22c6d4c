#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file at path; false with the reason in error (the path, then why) when it cannot.
bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
