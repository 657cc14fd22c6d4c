#include "patch/parameter_display.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <span>

#include "patch/parameter_table.h"
#include "util/power.h"
#include "util/text_format.h"

namespace {

// The engine's semitone ratio and frequency of note 0, which two displays show frequencies with.
struct PitchConstants {
    float semitoneRatio;
    float baseFrequency;
};

const PitchConstants& pitchConstants() {
    static const PitchConstants constants = [] {
        const float ratio = power(2.0L, 1.0f / 12.0f);
        return PitchConstants{ratio, power(ratio, 3.0L) * 6.875f};
    }();
    return constants;
}

// Copies names[value] when the kind has a text for value.
void writeNamed(char* text, std::span<const char* const> names, int value) {
    if (value >= 0 && value < std::ssize(names) && names[value] != nullptr) copyText(text, names[value]);
}

constexpr const char* kSourceNames[] = {"Off", "A", "B", "A+B"};
constexpr const char* kAmplitudeEnvelopeNames[] = {"GATE", "A", "B"};
constexpr const char* kSyncModeNames[] = {"Off", "A -> B", "B -> A"};
constexpr const char* kWaveformNames[] = {"Off", "Pulse", "Ramp", "Triangle", "Sine", "Staircase", "PCM"};
constexpr const char* kFilterModeNames[] = {"None", "Low", "High", "Band", "Notch"};
constexpr const char* kShaperModeNames[] = {"Parabolic", "Exponential", "Positive", "Absolute"};
constexpr const char* kShaperFilterNames[] = {"None", "Low", "High", "Band"};
constexpr const char* kModulatorShapeNames[] = {"Pulse",     "Ramp",   "Sine",  "Noise",
                                                "Staircase", "Random", nullptr, nullptr};
constexpr const char* kModulatorModeNames[] = {"Negative", "Normal", "Positive"};
constexpr const char* kMonoPriorityNames[] = {"Lowest", "Highest", "Newest", "Oldest"};

constexpr int kMonoModeCount = 4;

void writePan(char* text, int value) {
    if (value == 0) copyText(text, "Off");
    else if (value == 1) copyText(text, "Left");
    else if (value == 128) copyText(text, "Center");
    else if (value == 255) copyText(text, "Right");
    else percentText(text, value, 256);
}

// A signed offset from centre: "Zero", or the sign followed by the distance.
void writeOffset(char* text, int offset) {
    if (offset == 0) {
        copyText(text, "Zero");
        return;
    }
    copyText(text, offset < 0 ? "-" : "+");
    intToText(std::abs(offset), text + 1, 10);
}

void writeFineTune(char* text, int value) {
    if (value == 32) {
        copyText(text, "Zero");
        return;
    }
    const int32_t thousandths = static_cast<int32_t>(std::abs(value - 32) * 15.625L);
    intToDigits(thousandths, text, 4, 10);
    insertCharAt(text, value < 32 ? '-' : '+', 0);
    insertCharAt(text, '.', 2);
}

void writeLevel(char* text, int value) {
    if (value == 0) {
        copyText(text, "Off");
        return;
    }
    const float factor = 1.0f / 255.0f;
    const float amplitude = static_cast<float>(value) * factor;
    intToDigits(static_cast<int32_t>(ampToDb(amplitude) * 100.0L), text, 4, 10);
    insertCharAt(text, '-', 0);
    insertCharAt(text, '.', 3);
    appendText(text, " dB");
}

void writeKeytrack(char* text, int value) {
    if (value == 4) {
        copyText(text, "Off");
        return;
    }
    const int shift = value > 4 ? (value - 4) & 31 : 4 - value;
    intToDigits(1000 / ((8 >> shift) + 1), text, 4, 10);
    insertCharAt(text, '.', 3);
    insertCharAt(text, value < 4 ? '-' : '+', 0);
    appendText(text, "%");
}

void writeFilterFrequency(char* text, int value) {
    const PitchConstants& pitch = pitchConstants();
    const float semitones = static_cast<float>(value) * 256.0f / 512.0f;
    // The product stays in extended precision; rounding it to float would move 255 up to 12911.50.
    const long double hertz = static_cast<long double>(power(pitch.semitoneRatio, semitones)) * pitch.baseFrequency;
    intToDigits(static_cast<int32_t>(hertz * 100.0L + 0.5L), text, 7, 10);
    insertCharAt(text, '.', 5);
    appendText(text, " Hz");
}

void writeModulatorSpeed(char* text, int value) {
    const float base = static_cast<float>(value + 1) / 256.0f;
    const float hertz = static_cast<float>(power(base, 2.0L) * pitchConstants().baseFrequency * 4.0L);
    floatToText(text, 5, hertz);
    appendText(text, "hz");
}

void writeNotelogic(char* text, int value) {
    if (value < kMonoModeCount) {
        copyText(text, "Mono ");
        writeNamed(text + textLength(text), kMonoPriorityNames, value);
        return;
    }
    intToText(value - 3, text, 10);
    insertTextAt(text, "Poly ", 0);
}

void writeTune(char* text, int value) {
    const long double offset = (value * (1.0L / 255.0L) - 0.5L) * 2.0L;
    const float semitones = static_cast<float>((value & 0x80) ? offset * offset : -(offset * offset));
    if (semitones < 0.0f) {
        intToDigits(static_cast<int32_t>(-semitones * 10000.0L), text, 5, 10);
        insertCharAt(text, '-', 0);
        insertCharAt(text, '.', 2);
    } else {
        intToDigits(static_cast<int32_t>(semitones * 10000.0L), text, 5, 10);
        insertCharAt(text, '.', 1);
    }
}

void writeVolume(char* text, int value) {
    if (value == 0) {
        copyText(text, "oo dB");
        return;
    }
    const float attenuation = static_cast<float>(48.0L * (1.0L - std::sqrt(value / 255.0L)));
    floatToText(text, 2, attenuation);
    appendText(text, " dB");
}

void writeVelocityRoute(char* text, int value) {
    if (value == 0) copyText(text, "Off");
    else hostParameterName(text, value - 1);
}

}  // namespace

void writeDisplayText(char* text, DisplayKind kind, int value, int steps) {
    switch (kind) {
    case DisplayKind::percent: percentText(text, value, steps); break;
    case DisplayKind::bipolar: percentText(text, value, -256); break;
    case DisplayKind::onOff: copyText(text, value == 0 ? "Off" : "On"); break;
    case DisplayKind::sourceSelect: writeNamed(text, kSourceNames, value); break;
    case DisplayKind::amplitudeEnvelope: writeNamed(text, kAmplitudeEnvelopeNames, value); break;
    case DisplayKind::pan: writePan(text, value); break;
    case DisplayKind::range: intToText(32 >> (value & 31), text, 10); break;
    case DisplayKind::syncMode: writeNamed(text, kSyncModeNames, value); break;
    case DisplayKind::waveform: writeNamed(text, kWaveformNames, value); break;
    case DisplayKind::coarseTune: writeOffset(text, value - 31); break;
    case DisplayKind::fineTune: writeFineTune(text, value); break;
    case DisplayKind::level: writeLevel(text, value); break;
    case DisplayKind::filterMode: writeNamed(text, kFilterModeNames, value); break;
    case DisplayKind::keytrack: writeKeytrack(text, value); break;
    case DisplayKind::filterFrequency: writeFilterFrequency(text, value); break;
    case DisplayKind::shaperMode: writeNamed(text, kShaperModeNames, value & 3); break;
    case DisplayKind::shaperFilter: writeNamed(text, kShaperFilterNames, value & 3); break;
    case DisplayKind::modulatorSpeed: writeModulatorSpeed(text, value); break;
    case DisplayKind::modulatorShape: writeNamed(text, kModulatorShapeNames, value & 7); break;
    case DisplayKind::modulatorMode: writeNamed(text, kModulatorModeNames, value); break;
    case DisplayKind::notelogic: writeNotelogic(text, value); break;
    case DisplayKind::transpose: writeOffset(text, value - 32); break;
    case DisplayKind::tune: writeTune(text, value); break;
    case DisplayKind::volume: writeVolume(text, value); break;
    case DisplayKind::bendRange: intToText(value + 1, text, 10); break;
    case DisplayKind::velocityRoute: writeVelocityRoute(text, value); break;
    case DisplayKind::undefined: copyText(text, "Undefined"); break;
    }
}
