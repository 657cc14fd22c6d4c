#pragma once

#include <cstdint>

// How a parameter's step value reads as text.
enum class DisplayKind : uint8_t {
    percent,
    bipolar,
    onOff,
    sourceSelect,
    amplitudeEnvelope,
    pan,
    range,
    syncMode,
    waveform,
    coarseTune,
    fineTune,
    level,
    filterMode,
    keytrack,
    filterFrequency,
    shaperMode,
    shaperFilter,
    modulatorSpeed,
    modulatorShape,
    modulatorMode,
    notelogic,
    transpose,
    tune,
    volume,
    bendRange,
    velocityRoute,
    undefined,
};

// Writes the display text of value; a value the kind has no text for leaves text unwritten.
void writeDisplayText(char* text, DisplayKind kind, int value, int steps);
