/*
 * Pins down the parameter table: display texts, short and host names, groups, step counts and
 * defaults. The display helper puts one raw byte into a program or into the global values and
 * returns what parameterText writes for it. The tests are tables of index, input and expected
 * result, with rows just outside the table as well. Other code reads these texts back into bytes,
 * so a changed digit or rounding matters beyond the screen.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "patch/parameter_table.h"
#include "patch/program_store.h"

namespace {

using namespace param;

// Placed in the buffer before the call, so that a case where parameterText writes nothing can be
// told from one where it writes an empty text.
constexpr const char* kUnwritten = "<unwritten>";

// The display text of value for parameter index, read through a program or the global values.
std::string display(int index, int value) {
    // The store is shared by all calls, which does no harm because the byte under test is set
    // again before it is read. The global values start from zero each time.
    static ProgramStore store;
    uint8_t globals[kGlobalParamCount] = {};
    // Program parameters come first and the globals follow, so a global's position is its index
    // minus kProgramParamCount. For an index outside both ranges the value is not stored anywhere.
    if (index >= 0 && index < kProgramParamCount) store.program(9).value(index) = static_cast<uint8_t>(value);
    else if (index >= kProgramParamCount && index < kParamCount)
        globals[index - kProgramParamCount] = static_cast<uint8_t>(value);
    char text[128];
    std::strcpy(text, kUnwritten);
    // The null first argument leaves out the name. Program 128 + 9 must wrap to program 9, where
    // the value was stored, so a missing wrap would show the default instead.
    parameterText(nullptr, text, index, store, 128 + 9, globals);
    return text;
}

// Digits are cut off, not rounded: the bipolar 129 is 1/128 or 0.78%, shown as 000.7%, and the
// fine tune 33 is 1/64, shown as +0.015. Full scale is a case of its own: 255/256 would give
// 99.6%, yet 255 shows 100.0%.
TEST(ParameterTable, DisplayTexts) {
    // Some texts follow curves. Filter frequency takes half the value as a MIDI note: 128 is note
    // 64, or 329.63 Hz. Modulator A's speed is 32.7032 times the square of (value + 1)/256, so 128
    // gives 8.30404hz. Tune is the signed square of (value - 127.5)/127.5, which makes 192 come
    // out as 0.2559 and keeps 127 just below zero.
    const struct {
        int index;
        // The value may lie beyond the parameter's top step. Shaper modes and filters then use the
        // low two bits and modulator shapes the low three, so shape 8 is "Pulse" again, while
        // shapes 6 and 7 have no text. The range halves 32 once per step using the low five bits:
        // 6 gives "0" and 32 gives "32".
        int value;
        // Several texts are offsets: notelogic 11 is "Poly 8" (value - 3), bend range 23 is "24"
        // (value + 1), and velocity route 72 names parameter 71, since 0 is taken by "Off". An
        // index past the table reads "Undefined", but a negative one leaves the buffer alone.
        const char* expected;
    } cases[] = {
        // percent
        {kAmpOutput, 0, "000.0%"},
        {kAmpOutput, 128, "050.0%"},
        {kAmpOutput, 254, "099.2%"},
        {kAmpOutput, 255, "100.0%"},
        {kModBSpeed, 255, "100.0%"},
        // bipolar
        {kAmpModulatorDepth, 0, "-100.0%"},
        {kAmpModulatorDepth, 64, "-050.0%"},
        {kAmpModulatorDepth, 127, "-000.7%"},
        {kAmpModulatorDepth, 128, "000.0%"},
        {kAmpModulatorDepth, 129, "000.7%"},
        {kAmpModulatorDepth, 255, "100.0%"},
        {kVelocityScale, 0, "-100.0%"},
        {kVelocityOffset, 255, "100.0%"},
        // switch
        {kGlideSwitch, 0, "Off"},
        {kGlideSwitch, 1, "On"},
        {kOscBKeytrack, 200, "On"},
        // source select
        {kPitchEnvelopeSelect, 0, "Off"},
        {kPitchEnvelopeSelect, 1, "A"},
        {kPitchEnvelopeSelect, 2, "B"},
        {kPitchEnvelopeSelect, 3, "A+B"},
        {kPitchEnvelopeSelect, 4, kUnwritten},
        {kAmpModulatorSelect, 3, "A+B"},
        // amplitude envelope
        {kAmpEnvelopeSelect, 0, "GATE"},
        {kAmpEnvelopeSelect, 1, "A"},
        {kAmpEnvelopeSelect, 2, "B"},
        {kAmpEnvelopeSelect, 3, kUnwritten},
        // pan
        {kPanOutput, 0, "Off"},
        {kPanOutput, 1, "Left"},
        {kPanOutput, 128, "Center"},
        {kPanOutput, 255, "Right"},
        {kPanOutput, 2, "000.7%"},
        {kPanOutput, 64, "025.0%"},
        // range
        {kRange, 0, "32"},
        {kRange, 1, "16"},
        {kRange, 2, "8"},
        {kRange, 3, "4"},
        {kRange, 4, "2"},
        {kRange, 6, "0"},
        {kRange, 32, "32"},
        // sync mode
        {kOscSyncMode, 0, "Off"},
        {kOscSyncMode, 1, "A -> B"},
        {kOscSyncMode, 2, "B -> A"},
        {kOscSyncMode, 3, kUnwritten},
        // waveform
        {kOscAWaveform, 0, "Off"},
        {kOscAWaveform, 1, "Pulse"},
        {kOscAWaveform, 2, "Ramp"},
        {kOscAWaveform, 3, "Triangle"},
        {kOscBWaveform, 4, "Sine"},
        {kOscBWaveform, 5, "Staircase"},
        {kOscBWaveform, 6, "PCM"},
        {kOscBWaveform, 7, kUnwritten},
        // coarse tune
        {kOscBCoarseTune, 31, "Zero"},
        {kOscBCoarseTune, 0, "-31"},
        {kOscBCoarseTune, 30, "-1"},
        {kOscBCoarseTune, 62, "+31"},
        // fine tune
        {kOscBFineTune, 32, "Zero"},
        {kOscBFineTune, 0, "-0.500"},
        {kOscBFineTune, 31, "-0.015"},
        {kOscBFineTune, 33, "+0.015"},
        {kOscBFineTune, 63, "+0.484"},
        // level
        {kMixerOscA, 0, "Off"},
        {kMixerOscA, 255, "-00.00 dB"},
        {kMixerOscB, 128, "-05.96 dB"},
        {kMixerNoise, 1, "-47.96 dB"},
        // filter mode
        {kFilterMode, 0, "None"},
        {kFilterMode, 1, "Low"},
        {kFilterMode, 2, "High"},
        {kFilterMode, 3, "Band"},
        {kFilterMode, 4, "Notch"},
        {kFilterMode, 5, kUnwritten},
        // keytrack
        {kFilterKeytrack, 0, "-100.0%"},
        {kFilterKeytrack, 1, "-050.0%"},
        {kFilterKeytrack, 2, "-033.3%"},
        {kFilterKeytrack, 3, "-020.0%"},
        {kFilterKeytrack, 4, "Off"},
        {kEnvAKeytrack, 5, "+020.0%"},
        {kEnvBKeytrack, 6, "+033.3%"},
        {kModAKeytrack, 7, "+050.0%"},
        {kModBKeytrack, 8, "+100.0%"},
        // filter frequency
        {kFilterFrequency, 0, "00008.18 Hz"},
        {kFilterFrequency, 1, "00008.42 Hz"},
        {kFilterFrequency, 64, "00051.91 Hz"},
        {kFilterFrequency, 128, "00329.63 Hz"},
        {kFilterFrequency, 200, "02637.03 Hz"},
        {kFilterFrequency, 255, "12911.49 Hz"},
        // shaper mode and filter
        {kShaperMode, 0, "Parabolic"},
        {kShaperMode, 1, "Exponential"},
        {kShaperMode, 2, "Positive"},
        {kShaperMode, 3, "Absolute"},
        {kShaperMode, 7, "Absolute"},
        {kShaperFilter, 0, "None"},
        {kShaperFilter, 1, "Low"},
        {kShaperFilter, 2, "High"},
        {kShaperFilter, 3, "Band"},
        {kShaperFilter, 4, "None"},
        // modulator speed (Modulator A only)
        {kModASpeed, 0, "0.00049hz"},
        {kModASpeed, 32, "0.54342hz"},
        {kModASpeed, 128, "8.30404hz"},
        {kModASpeed, 255, "32.70320hz"},
        // modulator shape
        {kModAShape, 0, "Pulse"},
        {kModAShape, 1, "Ramp"},
        {kModAShape, 2, "Sine"},
        {kModBShape, 3, "Noise"},
        {kModBShape, 4, "Staircase"},
        {kModBShape, 5, "Random"},
        {kModBShape, 6, kUnwritten},
        {kModBShape, 7, kUnwritten},
        {kModBShape, 8, "Pulse"},
        // modulator mode
        {kModAMode, 0, "Negative"},
        {kModAMode, 1, "Normal"},
        {kModBMode, 2, "Positive"},
        {kModBMode, 3, kUnwritten},
        // notelogic
        {kNotelogic, 0, "Mono Lowest"},
        {kNotelogic, 1, "Mono Highest"},
        {kNotelogic, 2, "Mono Newest"},
        {kNotelogic, 3, "Mono Oldest"},
        {kNotelogic, 4, "Poly 1"},
        {kNotelogic, 11, "Poly 8"},
        {kNotelogic, 19, "Poly 16"},
        // transpose
        {kTranspose, 32, "Zero"},
        {kTranspose, 0, "-32"},
        {kTranspose, 33, "+1"},
        {kTranspose, 64, "+32"},
        // tune
        {kTune, 0, "-1.0000"},
        {kTune, 64, "-0.2480"},
        {kTune, 127, "-0.0000"},
        {kTune, 128, "0.0000"},
        {kTune, 192, "0.2559"},
        {kTune, 255, "1.0000"},
        // volume
        {kVolume, 0, "oo dB"},
        {kVolume, 1, "44.99 dB"},
        {kVolume, 96, "18.54 dB"},
        {kVolume, 128, "13.99 dB"},
        {kVolume, 254, "0.09 dB"},
        {kVolume, 255, "0.00 dB"},
        // bend range
        {kBendRange, 0, "1"},
        {kBendRange, 1, "2"},
        {kBendRange, 23, "24"},
        // velocity route
        {kVelocityRoute, 0, "Off"},
        {kVelocityRoute, 1, "Amplitude Output"},
        {kVelocityRoute, 72, "Modulator B Keytrack"},
        // outside the table
        {kParamCount, 0, "Undefined"},
        {500, 0, "Undefined"},
        {-1, 0, kUnwritten},
    };
    for (const auto& c : cases)
        EXPECT_EQ(display(c.index, c.value), c.expected) << "index " << c.index << " value " << c.value;
}

// Covers the two ways of naming a parameter. The short name may repeat, as "Output" does for
// amplitude and panning; the host name puts the group's name in front to tell them apart.
TEST(ParameterTable, NamesAndGroups) {
    const struct {
        int index;
        const char* shortName;
        const char* hostName;
        // The globals and indices outside the table belong to no group, which is -1. Their host
        // name is then the same as the short name.
        int group;
    } cases[] = {
        {kAmpOutput, "Output", "Amplitude Output", 0},
        {kPanOutput, "Output", "Panning Output", 1},
        {kOscSyncMode, "Osc Sync Mode", "Oscillator Osc Sync Mode", 2},
        {kDetuneModulatorSelect, "Modulator Select", "Osc B Detune Modulator Select", 6},
        {kFilterFrequency, "Frequency", "Filter Frequency", 8},
        {kModBKeytrack, "Keytrack", "Modulator B Keytrack", 13},
        {kNotelogic, "Notelogic", "Notelogic", -1},
        {kVelocityOffset, "Velocity Offset", "Velocity Offset", -1},
        {kParamCount, "Undefined", "Undefined", -1},
        {-1, "OOR", "OOR", -1},
    };
    ProgramStore store;
    const uint8_t globals[kGlobalParamCount] = {};
    for (const auto& c : cases) {
        char name[128], host[128], group[128];
        // The null second argument asks for the name alone, the reverse of what display does.
        parameterText(name, nullptr, c.index, store, 0, globals);
        hostParameterName(host, c.index);
        EXPECT_STREQ(name, c.shortName) << c.index;
        EXPECT_STREQ(host, c.hostName) << c.index;
        EXPECT_EQ(parameterGroup(group, c.index), c.group) << c.index;
        // The group number must not depend on whether the caller wants the group's name.
        EXPECT_EQ(parameterGroup(nullptr, c.index), c.group) << c.index;
        if (c.group < 0) {
            // Without a group the buffer is still written, as an empty text, so callers can use it
            // without checking the number first.
            EXPECT_STREQ(group, "") << c.index;
        }
    }
}

TEST(ParameterTable, GroupBoundaries) {
    // The last index of each of the 14 groups, in order. Together they leave no gap: a group
    // starts right after the one before it ends, and the last ends at the last program parameter.
    const int lastIndexOfGroup[] = {kAmpModulatorDepth,    kPanModulatorDepth, kPitchModulatorDepth,  kOscAPulseWidth,
                                    kWidthModulatorDepth,  kOscBFineTune,      kDetuneModulatorDepth, kMixerNoise,
                                    kFilterModulatorDepth, kShaperResonance,   kEnvAKeytrack,         kEnvBKeytrack,
                                    kModAKeytrack,         kModBKeytrack};
    int first = 0;
    for (int group = 0; group < 14; ++group) {
        for (int index = first; index <= lastIndexOfGroup[group]; ++index)
            EXPECT_EQ(parameterGroup(nullptr, index), group) << index;
        // Carries the start over to the next group, so a parameter inserted in the wrong group
        // shifts the checks that follow.
        first = lastIndexOfGroup[group] + 1;
    }
}

// Valid steps run from 0 to steps - 1, so the notelogic default 11 lies within its 20 steps and
// the filter keytrack default 8 is the top one of 9. Velocity route has 73: the 72 program
// parameters and "Off". Indices outside the table get 256 steps and default 0, whether negative or
// too large.
TEST(ParameterTable, StepsAndDefaults) {
    const struct {
        int index;
        int steps;
        int defaultValue;
    } cases[] = {
        {kAmpOutput, 256, 255},
        {kAmpEnvelopeSelect, 3, 1},
        {kRange, 5, 2},
        {kOscAWaveform, 6, 1},
        {kOscBCoarseTune, 63, 31},
        {kOscBFineTune, 64, 32},
        {kFilterKeytrack, 9, 8},
        {kFilterEnvelopeDepth, 256, 255},
        {kNotelogic, 20, 11},
        {kTranspose, 65, 32},
        {kVolume, 256, 96},
        {kBendRange, 24, 1},
        {kVelocityRoute, 73, 0},
        {kParamCount, 256, 0},
        {-5, 256, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parameterSteps(c.index), c.steps) << c.index;
        EXPECT_EQ(parameterDefault(c.index), c.defaultValue) << c.index;
    }
}

}  // namespace
