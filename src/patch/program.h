#pragma once

#include <cstdint>
#include <memory>

#include "patch/parameter_ids.h"

constexpr int kProgramCount = 128;
// The longest name an instrument chunk can carry; longer names are cut when stored.
constexpr uint32_t kMaxNameLength = 127;

// One stored patch: a name and one step value per per-program parameter.
class Program {
public:
    const char* name() const { return nameText; }
    // Stores a copy of text, cut to kMaxNameLength characters.
    void setName(const char* text);
    // values[index], or the fallback byte for an index that has no value.
    uint8_t& value(uint32_t index);
    uint8_t value(uint32_t index) const;
    // Replaces the values by count uninitialised bytes (none when they cannot be had).
    void allocate(uint32_t count);

private:
    // Held in place so that renaming never allocates and never fails.
    char nameText[kMaxNameLength + 1] = {};
    std::unique_ptr<uint8_t[]> values;
    uint8_t fallback = 0;
    uint32_t valueCount = 0;
};
