#include "patch/parameter_table.h"

#include "patch/parameter_display.h"
#include "patch/program_store.h"
#include "patch/text_format.h"

namespace {

struct ParameterInfo {
    const char* name;
    int steps;
    int defaultValue;
    DisplayKind display;
};

using enum DisplayKind;

constexpr ParameterInfo kParameters[kParamCount] = {
    {"Output", 256, 255, percent},
    {"Envelope Select", 3, 1, amplitudeEnvelope},
    {"Modulator Select", 3, 0, sourceSelect},
    {"Modulator Depth", 256, 128, bipolar},
    {"Output", 256, 128, pan},
    {"Modulator Select", 3, 0, sourceSelect},
    {"Modulator Depth", 256, 128, bipolar},
    {"Glide Switch", 2, 0, onOff},
    {"Glide Rate", 256, 128, percent},
    {"Range", 5, 2, range},
    {"Osc Sync Mode", 3, 0, syncMode},
    {"Envelope Select", 4, 0, sourceSelect},
    {"Envelope Depth", 256, 128, bipolar},
    {"Modulator Select", 4, 0, sourceSelect},
    {"Modulator Depth", 256, 128, bipolar},
    {"Waveform", 6, 1, waveform},
    {"Pulse Width", 256, 128, bipolar},
    {"Envelope Select", 4, 0, sourceSelect},
    {"Envelope Depth", 256, 128, bipolar},
    {"Modulator Select", 4, 0, sourceSelect},
    {"Modulator Depth", 256, 128, bipolar},
    {"Waveform", 6, 0, waveform},
    {"Pulse Width", 256, 128, bipolar},
    {"Keytrack", 2, 1, onOff},
    {"Coarse Tune", 63, 31, coarseTune},
    {"Fine Tune", 64, 32, fineTune},
    {"Envelope Select", 4, 0, sourceSelect},
    {"Envelope Depth", 256, 128, bipolar},
    {"Modulator Select", 4, 0, sourceSelect},
    {"Modulator Depth", 256, 128, bipolar},
    {"Oscillator A", 256, 255, level},
    {"Oscillator B", 256, 255, level},
    {"Ringmod", 2, 0, onOff},
    {"Noise", 256, 0, level},
    {"Mode", 5, 0, filterMode},
    {"Trigger", 2, 0, onOff},
    {"Keytrack", 9, 8, keytrack},
    {"Frequency", 256, 0, filterFrequency},
    {"Resonance", 256, 32, percent},
    {"Envelope Select", 4, 1, sourceSelect},
    {"Envelope Depth", 256, 255, bipolar},
    {"Modulator Select", 4, 0, sourceSelect},
    {"Modulator Depth", 256, 128, bipolar},
    {"Mode", 4, 0, shaperMode},
    {"Depth", 256, 0, percent},
    {"Filter", 4, 0, shaperFilter},
    {"Frequency", 256, 128, percent},
    {"Resonance", 256, 32, percent},
    {"Attack", 256, 0, percent},
    {"Decay", 256, 64, percent},
    {"Sustain", 256, 128, percent},
    {"Release", 256, 48, percent},
    {"Keytrack", 9, 4, keytrack},
    {"Attack", 256, 0, percent},
    {"Decay", 256, 64, percent},
    {"Sustain", 256, 128, percent},
    {"Release", 256, 48, percent},
    {"Keytrack", 9, 4, keytrack},
    {"Speed", 256, 32, modulatorSpeed},
    {"Delay", 256, 0, percent},
    {"Shape", 6, 1, modulatorShape},
    {"Width", 256, 128, percent},
    {"Mode", 3, 1, modulatorMode},
    {"Sync", 2, 0, onOff},
    {"Keytrack", 9, 4, keytrack},
    {"Speed", 256, 32, percent},
    {"Delay", 256, 0, percent},
    {"Shape", 6, 1, modulatorShape},
    {"Width", 256, 128, percent},
    {"Mode", 3, 1, modulatorMode},
    {"Sync", 2, 0, onOff},
    {"Keytrack", 9, 4, keytrack},
    {"Notelogic", 20, 11, notelogic},
    {"Transpose", 65, 32, transpose},
    {"Tune", 256, 128, tune},
    {"Volume", 256, 96, volume},
    {"Bend Range", 24, 1, bendRange},
    {"Velocity Route", 73, 0, velocityRoute},
    {"Velocity Scale", 256, 128, bipolar},
    {"Velocity Offset", 256, 128, bipolar},
};

struct ParameterGroupInfo {
    int lastIndex;
    const char* name;
};

constexpr ParameterGroupInfo kGroups[] = {
    {3, "Amplitude"},     {6, "Panning"},       {14, "Oscillator"},  {16, "Oscillator A"}, {20, "Osc A Width"},
    {25, "Oscillator B"}, {29, "Osc B Detune"}, {33, "Mixer"},       {42, "Filter"},       {47, "Waveshaper"},
    {52, "Envelope A"},   {57, "Envelope B"},   {64, "Modulator A"}, {71, "Modulator B"},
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
    case velocityRoute:
        return true;
    default:
        return false;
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
