#include "patch/parameter_table.h"

#include "patch/parameter_display.h"
#include "patch/program_store.h"
#include "util/text_format.h"

namespace {

struct ParameterInfo {
    param::Id id;
    const char* name;
    int steps;
    int defaultValue;
    DisplayKind display;
};

using enum DisplayKind;
using namespace param;

constexpr ParameterInfo kParameters[kParamCount] = {
    {kAmpOutput, "Output", 256, 255, percent},
    {kAmpEnvelopeSelect, "Envelope Select", 3, 1, amplitudeEnvelope},
    {kAmpModulatorSelect, "Modulator Select", 3, 0, sourceSelect},
    {kAmpModulatorDepth, "Modulator Depth", 256, 128, bipolar},
    {kPanOutput, "Output", 256, 128, pan},
    {kPanModulatorSelect, "Modulator Select", 3, 0, sourceSelect},
    {kPanModulatorDepth, "Modulator Depth", 256, 128, bipolar},
    {kGlideSwitch, "Glide Switch", 2, 0, onOff},
    {kGlideRate, "Glide Rate", 256, 128, percent},
    {kRange, "Range", 5, 2, range},
    {kOscSyncMode, "Osc Sync Mode", 3, 0, syncMode},
    {kPitchEnvelopeSelect, "Envelope Select", 4, 0, sourceSelect},
    {kPitchEnvelopeDepth, "Envelope Depth", 256, 128, bipolar},
    {kPitchModulatorSelect, "Modulator Select", 4, 0, sourceSelect},
    {kPitchModulatorDepth, "Modulator Depth", 256, 128, bipolar},
    {kOscAWaveform, "Waveform", 6, 1, waveform},
    {kOscAPulseWidth, "Pulse Width", 256, 128, bipolar},
    {kWidthEnvelopeSelect, "Envelope Select", 4, 0, sourceSelect},
    {kWidthEnvelopeDepth, "Envelope Depth", 256, 128, bipolar},
    {kWidthModulatorSelect, "Modulator Select", 4, 0, sourceSelect},
    {kWidthModulatorDepth, "Modulator Depth", 256, 128, bipolar},
    {kOscBWaveform, "Waveform", 6, 0, waveform},
    {kOscBPulseWidth, "Pulse Width", 256, 128, bipolar},
    {kOscBKeytrack, "Keytrack", 2, 1, onOff},
    {kOscBCoarseTune, "Coarse Tune", 63, 31, coarseTune},
    {kOscBFineTune, "Fine Tune", 64, 32, fineTune},
    {kDetuneEnvelopeSelect, "Envelope Select", 4, 0, sourceSelect},
    {kDetuneEnvelopeDepth, "Envelope Depth", 256, 128, bipolar},
    {kDetuneModulatorSelect, "Modulator Select", 4, 0, sourceSelect},
    {kDetuneModulatorDepth, "Modulator Depth", 256, 128, bipolar},
    {kMixerOscA, "Oscillator A", 256, 255, level},
    {kMixerOscB, "Oscillator B", 256, 255, level},
    {kMixerRingmod, "Ringmod", 2, 0, onOff},
    {kMixerNoise, "Noise", 256, 0, level},
    {kFilterMode, "Mode", 5, 0, filterMode},
    {kFilterTrigger, "Trigger", 2, 0, onOff},
    {kFilterKeytrack, "Keytrack", 9, 8, keytrack},
    {kFilterFrequency, "Frequency", 256, 0, filterFrequency},
    {kFilterResonance, "Resonance", 256, 32, percent},
    {kFilterEnvelopeSelect, "Envelope Select", 4, 1, sourceSelect},
    {kFilterEnvelopeDepth, "Envelope Depth", 256, 255, bipolar},
    {kFilterModulatorSelect, "Modulator Select", 4, 0, sourceSelect},
    {kFilterModulatorDepth, "Modulator Depth", 256, 128, bipolar},
    {kShaperMode, "Mode", 4, 0, shaperMode},
    {kShaperDepth, "Depth", 256, 0, percent},
    {kShaperFilter, "Filter", 4, 0, shaperFilter},
    {kShaperFrequency, "Frequency", 256, 128, percent},
    {kShaperResonance, "Resonance", 256, 32, percent},
    {kEnvAAttack, "Attack", 256, 0, percent},
    {kEnvADecay, "Decay", 256, 64, percent},
    {kEnvASustain, "Sustain", 256, 128, percent},
    {kEnvARelease, "Release", 256, 48, percent},
    {kEnvAKeytrack, "Keytrack", 9, 4, keytrack},
    {kEnvBAttack, "Attack", 256, 0, percent},
    {kEnvBDecay, "Decay", 256, 64, percent},
    {kEnvBSustain, "Sustain", 256, 128, percent},
    {kEnvBRelease, "Release", 256, 48, percent},
    {kEnvBKeytrack, "Keytrack", 9, 4, keytrack},
    {kModASpeed, "Speed", 256, 32, modulatorSpeed},
    {kModADelay, "Delay", 256, 0, percent},
    {kModAShape, "Shape", 6, 1, modulatorShape},
    {kModAWidth, "Width", 256, 128, percent},
    {kModAMode, "Mode", 3, 1, modulatorMode},
    {kModASync, "Sync", 2, 0, onOff},
    {kModAKeytrack, "Keytrack", 9, 4, keytrack},
    {kModBSpeed, "Speed", 256, 32, percent},
    {kModBDelay, "Delay", 256, 0, percent},
    {kModBShape, "Shape", 6, 1, modulatorShape},
    {kModBWidth, "Width", 256, 128, percent},
    {kModBMode, "Mode", 3, 1, modulatorMode},
    {kModBSync, "Sync", 2, 0, onOff},
    {kModBKeytrack, "Keytrack", 9, 4, keytrack},
    {kNotelogic, "Notelogic", 20, 11, notelogic},
    {kTranspose, "Transpose", 65, 32, transpose},
    {kTune, "Tune", 256, 128, tune},
    {kVolume, "Volume", 256, 96, volume},
    {kBendRange, "Bend Range", 24, 1, bendRange},
    {kVelocityRoute, "Velocity Route", 73, 0, velocityRoute},
    {kVelocityScale, "Velocity Scale", 256, 128, bipolar},
    {kVelocityOffset, "Velocity Offset", 256, 128, bipolar},
};

constexpr bool rowsInIndexOrder() {
    for (int index = 0; index < kParamCount; ++index)
        if (kParameters[index].id != index) return false;
    return true;
}
static_assert(rowsInIndexOrder());

struct ParameterGroupInfo {
    param::Id lastIndex;
    const char* name;
};

constexpr ParameterGroupInfo kGroups[] = {
    {kAmpModulatorDepth, "Amplitude"},       {kPanModulatorDepth, "Panning"},
    {kPitchModulatorDepth, "Oscillator"},    {kOscAPulseWidth, "Oscillator A"},
    {kWidthModulatorDepth, "Osc A Width"},   {kOscBFineTune, "Oscillator B"},
    {kDetuneModulatorDepth, "Osc B Detune"}, {kMixerNoise, "Mixer"},
    {kFilterModulatorDepth, "Filter"},       {kShaperResonance, "Waveshaper"},
    {kEnvAKeytrack, "Envelope A"},           {kEnvBKeytrack, "Envelope B"},
    {kModAKeytrack, "Modulator A"},          {kModBKeytrack, "Modulator B"},
};

constexpr int kUndefinedSteps = 256;

bool inTable(int index) { return index >= 0 && index < kParamCount; }

const char* shortName(int index) {
    if (index < 0) return "OOR";
    return inTable(index) ? kParameters[index].name : "Undefined";
}

}  // namespace

int parameterSteps(int index) { return inTable(index) ? kParameters[index].steps : kUndefinedSteps; }

int parameterDefault(int index) { return inTable(index) ? kParameters[index].defaultValue : 0; }

bool parameterHasNamedValues(int index) {
    if (!inTable(index)) return false;
    switch (kParameters[index].display) {
    case onOff:
    case sourceSelect:
    case amplitudeEnvelope:
    case syncMode:
    case waveform:
    case filterMode:
    case shaperMode:
    case shaperFilter:
    case modulatorShape:
    case modulatorMode:
    case notelogic:
    case velocityRoute: return true;
    default: return false;
    }
}

int parameterGroup(char* text, int index) {
    int number = -1;
    const char* name = "";
    if (index >= 0 && index < kProgramParamCount) {
        number = 0;
        while (index > kGroups[number].lastIndex) ++number;
        name = kGroups[number].name;
    }
    if (text != nullptr) copyText(text, name);
    return number;
}

void parameterShortName(char* text, int index) { copyText(text, shortName(index)); }

void parameterValueText(char* text, int index, int value) {
    if (index < 0) return;
    if (!inTable(index)) writeDisplayText(text, DisplayKind::undefined, 0, kUndefinedSteps);
    else writeDisplayText(text, kParameters[index].display, value, kParameters[index].steps);
}

void parameterText(char* nameText, char* displayText, int index, const ProgramStore& store, int32_t program,
                   const uint8_t* globalValues) {
    if (nameText != nullptr) parameterShortName(nameText, index);
    if (displayText == nullptr || index < 0) return;
    int value = 0;
    if (index < kProgramParamCount) value = store.program(program).value(index);
    else if (index < kParamCount && globalValues != nullptr) value = globalValues[index - kProgramParamCount];
    else if (index < kParamCount) return;
    parameterValueText(displayText, index, value);
}

void hostParameterName(char* text, int index) {
    if (parameterGroup(text, index) >= 0) appendText(text, " ");
    appendText(text, shortName(index));
}
