#include "formats/vst3/host_parameters.h"

#include <cmath>

#include "formats/vst3/wide_text.h"
#include "instance/parameter_mapping.h"
#include "instance/plugin_instance.h"
#include "patch/parameter_table.h"

namespace host_parameters {

namespace {

constexpr int32_t kBendSteps = 16384;
constexpr int32_t kControllerSteps = 128;

// Hosts scale MIDI values by either the largest value or the count of values; flooring the product
// with the count gives every value back from both.
int32_t midiValue(double value, int32_t steps) {
    if (!(value > 0)) return 0;
    const double scaled = std::floor(value * steps);
    return scaled >= steps - 1 ? steps - 1 : static_cast<int32_t>(scaled);
}

}  // namespace

int32_t stepCount(vst3::ParamID id) {
    if (isInstanceParameter(id)) return parameterSteps(static_cast<int>(id)) - 1;
    if (id == kProgram) return kProgramCount - 1;
    if (id == kAllNotesOff || id == kMonoModeOn) return kControllerSteps - 1;
    return 0;
}

double defaultValue(vst3::ParamID id) {
    if (isInstanceParameter(id)) return fromStep(id, parameterDefault(static_cast<int>(id)));
    if (id == kPitchBend) return 0.5;
    return 0;
}

int32_t toStep(vst3::ParamID id, double value) {
    if (isInstanceParameter(id))
        return hostValueToStep(static_cast<float>(value), parameterSteps(static_cast<int>(id)));
    if (id == kProgram) return hostValueToStep(static_cast<float>(value), kProgramCount);
    if (id == kPitchBend) return midiValue(value, kBendSteps);
    return midiValue(value, kControllerSteps);
}

double fromStep(vst3::ParamID id, int32_t step) {
    const int32_t count = stepCount(id);
    if (count <= 0) return static_cast<double>(step) / (kBendSteps - 1);
    if (step <= 0) return 0;
    return step >= count ? 1.0 : static_cast<double>(step) / count;
}

bool describe(int32_t index, vst3::ParameterInfo& info) {
    if (index < 0 || index >= kCount) return false;
    const auto id = static_cast<vst3::ParamID>(index);
    info = {};
    info.id = id;
    info.stepCount = stepCount(id);
    info.defaultNormalizedValue = defaultValue(id);
    info.unitId = vst3::kRootUnitId;
    char text[128] = {};
    if (isInstanceParameter(id)) {
        PluginInstance::parameterName(index, text);
        toWideText(info.title, text, 128);
        text[0] = 0;
        parameterShortName(text, index);
        toWideText(info.shortTitle, text, 128);
        info.flags = vst3::ParameterInfo::kCanAutomate;
        if (parameterHasNamedValues(index)) info.flags |= vst3::ParameterInfo::kIsList;
        return true;
    }
    static constexpr const char* kTitles[] = {"Program", "Pitch Bend", "All Notes Off", "Mono Mode On"};
    toWideText(info.title, kTitles[id - kProgram], 128);
    toWideText(info.shortTitle, kTitles[id - kProgram], 128);
    // The MIDI parameters are the host's way of sending those messages, never controls of their own.
    info.flags = id == kProgram ? vst3::ParameterInfo::kCanAutomate | vst3::ParameterInfo::kIsList |
                                      vst3::ParameterInfo::kIsProgramChange
                                : vst3::ParameterInfo::kIsReadOnly | vst3::ParameterInfo::kIsHidden;
    return true;
}

uint32_t midiMessage(vst3::ParamID id, double value) {
    const auto data = static_cast<uint32_t>(toStep(id, value));
    switch (id) {
    case kProgram: return 0xC0 | data << 8;
    case kPitchBend: return 0xE0 | (data & 127) << 8 | (data >> 7) << 16;
    case kAllNotesOff: return 0xB0 | 123 << 8 | data << 16;
    default: return 0xB0 | 126 << 8 | data << 16;
    }
}

}  // namespace host_parameters
