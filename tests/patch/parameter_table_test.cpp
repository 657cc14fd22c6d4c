#include <gtest/gtest.h>

#include <cstring>

#include "patch/parameter_table.h"
#include "patch/program_store.h"

namespace {

constexpr const char* kUnwritten = "<unwritten>";

// The display text of value for parameter index, read through a program or the global values.
std::string display(int index, int value) {
    static ProgramStore store;
    uint8_t globals[kGlobalParamCount] = {};
    if (index >= 0 && index < kProgramParamCount) store.program(9).value(index) = static_cast<uint8_t>(value);
    else if (index >= kProgramParamCount && index < kParamCount) globals[index - kProgramParamCount] = static_cast<uint8_t>(value);
    char text[128];
    std::strcpy(text, kUnwritten);
    parameterText(nullptr, text, index, store, 128 + 9, globals);
    return text;
}

TEST(ParameterTable, DisplayTexts) {
    const struct {
        int index;
        int value;
        const char* expected;
    } cases[] = {
        // percent
        {0, 0, "000.0%"}, {0, 128, "050.0%"}, {0, 254, "099.2%"}, {0, 255, "100.0%"}, {65, 255, "100.0%"},
        // bipolar
        {3, 0, "-100.0%"}, {3, 64, "-050.0%"}, {3, 127, "-000.7%"}, {3, 128, "000.0%"}, {3, 129, "000.7%"},
        {3, 255, "100.0%"}, {78, 0, "-100.0%"}, {79, 255, "100.0%"},
        // switch
        {7, 0, "Off"}, {7, 1, "On"}, {23, 200, "On"},
        // source select
        {11, 0, "Off"}, {11, 1, "A"}, {11, 2, "B"}, {11, 3, "A+B"}, {11, 4, kUnwritten}, {2, 3, "A+B"},
        // amplitude envelope
        {1, 0, "GATE"}, {1, 1, "A"}, {1, 2, "B"}, {1, 3, kUnwritten},
        // pan
        {4, 0, "Off"}, {4, 1, "Left"}, {4, 128, "Center"}, {4, 255, "Right"}, {4, 2, "000.7%"}, {4, 64, "025.0%"},
        // range
        {9, 0, "32"}, {9, 1, "16"}, {9, 2, "8"}, {9, 3, "4"}, {9, 4, "2"}, {9, 6, "0"}, {9, 32, "32"},
        // sync mode
        {10, 0, "Off"}, {10, 1, "A -> B"}, {10, 2, "B -> A"}, {10, 3, kUnwritten},
        // waveform
        {15, 0, "Off"}, {15, 1, "Pulse"}, {15, 2, "Ramp"}, {15, 3, "Triangle"}, {21, 4, "Sine"},
        {21, 5, "Staircase"}, {21, 6, "PCM"}, {21, 7, kUnwritten},
        // coarse tune
        {24, 31, "Zero"}, {24, 0, "-31"}, {24, 30, "-1"}, {24, 62, "+31"},
        // fine tune
        {25, 32, "Zero"}, {25, 0, "-0.500"}, {25, 31, "-0.015"}, {25, 33, "+0.015"}, {25, 63, "+0.484"},
        // level
        {30, 0, "Off"}, {30, 255, "-00.00 dB"}, {31, 128, "-05.96 dB"}, {33, 1, "-47.96 dB"},
        // filter mode
        {34, 0, "None"}, {34, 1, "Low"}, {34, 2, "High"}, {34, 3, "Band"}, {34, 4, "Notch"}, {34, 5, kUnwritten},
        // keytrack
        {36, 0, "-100.0%"}, {36, 1, "-050.0%"}, {36, 2, "-033.3%"}, {36, 3, "-020.0%"}, {36, 4, "Off"},
        {52, 5, "+020.0%"}, {57, 6, "+033.3%"}, {64, 7, "+050.0%"}, {71, 8, "+100.0%"},
        // filter frequency
        {37, 0, "00008.18 Hz"}, {37, 1, "00008.42 Hz"}, {37, 64, "00051.91 Hz"}, {37, 128, "00329.63 Hz"},
        {37, 200, "02637.03 Hz"}, {37, 255, "12911.49 Hz"},
        // shaper mode and filter
        {43, 0, "Parabolic"}, {43, 1, "Exponential"}, {43, 2, "Positive"}, {43, 3, "Absolute"}, {43, 7, "Absolute"},
        {45, 0, "None"}, {45, 1, "Low"}, {45, 2, "High"}, {45, 3, "Band"}, {45, 4, "None"},
        // modulator speed (Modulator A only)
        {58, 0, "0.00049hz"}, {58, 32, "0.54342hz"}, {58, 128, "8.30404hz"}, {58, 255, "32.70320hz"},
        // modulator shape
        {60, 0, "Pulse"}, {60, 1, "Ramp"}, {60, 2, "Sine"}, {67, 3, "Noise"}, {67, 4, "Staircase"},
        {67, 5, "Random"}, {67, 6, kUnwritten}, {67, 7, kUnwritten}, {67, 8, "Pulse"},
        // modulator mode
        {62, 0, "Negative"}, {62, 1, "Normal"}, {69, 2, "Positive"}, {69, 3, kUnwritten},
        // notelogic
        {72, 0, "Mono Lowest"}, {72, 1, "Mono Highest"}, {72, 2, "Mono Newest"}, {72, 3, "Mono Oldest"},
        {72, 4, "Poly 1"}, {72, 11, "Poly 8"}, {72, 19, "Poly 16"},
        // transpose
        {73, 32, "Zero"}, {73, 0, "-32"}, {73, 33, "+1"}, {73, 64, "+32"},
        // tune
        {74, 0, "-1.0000"}, {74, 64, "-0.2480"}, {74, 127, "-0.0000"}, {74, 128, "0.0000"}, {74, 192, "0.2559"},
        {74, 255, "1.0000"},
        // volume
        {75, 0, "oo dB"}, {75, 1, "44.99 dB"}, {75, 96, "18.54 dB"}, {75, 128, "13.99 dB"}, {75, 254, "0.09 dB"},
        {75, 255, "0.00 dB"},
        // bend range
        {76, 0, "1"}, {76, 1, "2"}, {76, 23, "24"},
        // velocity route
        {77, 0, "Off"}, {77, 1, "Amplitude Output"}, {77, 72, "Modulator B Keytrack"},
        // outside the table
        {80, 0, "Undefined"}, {500, 0, "Undefined"}, {-1, 0, kUnwritten},
    };
    for (const auto& c : cases) EXPECT_EQ(display(c.index, c.value), c.expected) << "index " << c.index << " value " << c.value;
}

TEST(ParameterTable, NamesAndGroups) {
    const struct {
        int index;
        const char* shortName;
        const char* hostName;
        int group;
    } cases[] = {
        {0, "Output", "Amplitude Output", 0},
        {4, "Output", "Panning Output", 1},
        {10, "Osc Sync Mode", "Oscillator Osc Sync Mode", 2},
        {28, "Modulator Select", "Osc B Detune Modulator Select", 6},
        {37, "Frequency", "Filter Frequency", 8},
        {71, "Keytrack", "Modulator B Keytrack", 13},
        {72, "Notelogic", "Notelogic", -1},
        {79, "Velocity Offset", "Velocity Offset", -1},
        {80, "Undefined", "Undefined", -1},
        {-1, "OOR", "OOR", -1},
    };
    ProgramStore store;
    const uint8_t globals[kGlobalParamCount] = {};
    for (const auto& c : cases) {
        char name[128], host[128], group[128];
        parameterText(name, nullptr, c.index, store, 0, globals);
        hostParameterName(host, c.index);
        EXPECT_STREQ(name, c.shortName) << c.index;
        EXPECT_STREQ(host, c.hostName) << c.index;
        EXPECT_EQ(parameterGroup(group, c.index), c.group) << c.index;
        EXPECT_EQ(parameterGroup(nullptr, c.index), c.group) << c.index;
        if (c.group < 0) {
            EXPECT_STREQ(group, "") << c.index;
        }
    }
}

TEST(ParameterTable, GroupBoundaries) {
    const int lastIndexOfGroup[] = {3, 6, 14, 16, 20, 25, 29, 33, 42, 47, 52, 57, 64, 71};
    int first = 0;
    for (int group = 0; group < 14; ++group) {
        for (int index = first; index <= lastIndexOfGroup[group]; ++index) EXPECT_EQ(parameterGroup(nullptr, index), group) << index;
        first = lastIndexOfGroup[group] + 1;
    }
}

TEST(ParameterTable, StepsAndDefaults) {
    const struct {
        int index;
        int steps;
        int defaultValue;
    } cases[] = {
        {0, 256, 255}, {1, 3, 1}, {9, 5, 2}, {15, 6, 1}, {24, 63, 31}, {25, 64, 32}, {36, 9, 8}, {40, 256, 255},
        {72, 20, 11}, {73, 65, 32}, {75, 256, 96}, {76, 24, 1}, {77, 73, 0}, {80, 256, 0}, {-5, 256, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parameterSteps(c.index), c.steps) << c.index;
        EXPECT_EQ(parameterDefault(c.index), c.defaultValue) << c.index;
    }
}

}  // namespace
