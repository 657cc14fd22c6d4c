#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"

namespace {

// Fill byte for host records, so that fields written where nothing should be written show.
constexpr char kFill = 0x5A;

std::string fourCharacterText(int32_t value) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((value >> shift) & 0xFF);
    return text;
}

std::string flagNames(int32_t flags) {
    static const struct {
        int32_t flag;
        const char* name;
    } kNames[] = {{effFlagsHasEditor, "HasEditor"},
                  {effFlagsHasClip, "HasClip"},
                  {effFlagsHasVu, "HasVu"},
                  {effFlagsCanMono, "CanMono"},
                  {effFlagsCanReplacing, "CanReplacing"},
                  {effFlagsProgramChunks, "ProgramChunks"},
                  {effFlagsIsSynth, "IsSynth"},
                  {effFlagsNoSoundInStop, "NoSoundInStop"},
                  {effFlagsCanDoubleReplacing, "CanDoubleReplacing"}};
    std::string text;
    for (const auto& entry : kNames) {
        if (flags & entry.flag) {
            text += text.empty() ? "" : " | ";
            text += entry.name;
            flags &= ~entry.flag;
        }
    }
    if (flags) text += (text.empty() ? "" : " | ") + std::to_string(flags);
    return text.empty() ? "none" : text;
}

void printIdentity(PluginLibrary& plugin) {
    const AEffect& effect = *plugin.effect();
    std::printf("magic: %s\n", fourCharacterText(effect.magic).c_str());
    std::printf("effect name: %s\n", askText(plugin, effGetEffectName, 0).c_str());
    std::printf("effect name with null buffer: %d\n", static_cast<int>(plugin.dispatch(effGetEffectName)));
    std::printf("vendor: %s\n", askText(plugin, effGetVendorString, 0).c_str());
    std::printf("product: %s\n", askText(plugin, effGetProductString, 0).c_str());
    std::printf("vendor version: %d\n", static_cast<int>(plugin.dispatch(effGetVendorVersion)));
    std::printf("vst version: %d\n", static_cast<int>(plugin.dispatch(effGetVstVersion)));
    std::printf("category: %d\n", static_cast<int>(plugin.dispatch(effGetPlugCategory)));
    std::printf("unique id: %s\n", fourCharacterText(effect.uniqueID).c_str());
    std::printf("inputs: %d\n", effect.numInputs);
    std::printf("outputs: %d\n", effect.numOutputs);
    std::printf("parameters: %d\n", effect.numParams);
    std::printf("programs: %d\n", effect.numPrograms);
    std::printf("flags: %s\n", flagNames(effect.flags).c_str());
}

void printCanDo(PluginLibrary& plugin) {
    static const char* const kQuestions[] = {"receiveVstEvents",   "receiveVstMidiEvent", "ReceiveVstEvents",
                                             "receiveVstTimeInfo", "sendVstEvents",       "receiveVstEvents "};
    for (const char* question : kQuestions) {
        char text[64];
        std::strcpy(text, question);
        std::printf("canDo \"%s\": %d\n", question, static_cast<int>(plugin.dispatch(effCanDo, 0, 0, text)));
    }
}

void printOutputs(PluginLibrary& plugin) {
    for (int32_t index = 0; index < 3; ++index) {
        VstPinProperties pin;
        std::memset(&pin, kFill, sizeof pin);
        VstPinProperties untouched;
        std::memset(&untouched, kFill, sizeof untouched);
        const intptr_t result = plugin.dispatch(effGetOutputProperties, index, 0, &pin);
        if (result == 0) {
            const bool same = std::memcmp(&pin, &untouched, sizeof pin) == 0;
            std::printf("output %d: false, record %s\n", index, same ? "untouched" : "written");
            continue;
        }
        const bool restIntact = pin.arrangementType == untouched.arrangementType &&
                                std::memcmp(pin.shortLabel, untouched.shortLabel, sizeof pin.shortLabel) == 0 &&
                                std::memcmp(pin.future, untouched.future, sizeof pin.future) == 0;
        const bool terminated = std::memchr(pin.label, 0, sizeof pin.label) != nullptr;
        std::printf("output %d: true, label \"%s\", flags %d, other fields %s\n", index,
                    terminated ? pin.label : "<unterminated>", pin.flags, restIntact ? "untouched" : "written");
    }
}

void printParameters(PluginLibrary& plugin) {
    AEffect* effect = plugin.effect();
    for (int32_t index = 0; index < effect->numParams; ++index) {
        const float value = effect->getParameter(effect, index);
        std::printf("parameter %d: %s %s label %s value %.9g\n", index, askText(plugin, effGetParamName, index).c_str(),
                    askText(plugin, effGetParamDisplay, index).c_str(),
                    askText(plugin, effGetParamLabel, index).c_str(), static_cast<double>(value));
    }
}

void printPrograms(PluginLibrary& plugin) {
    std::printf("current program: %d %s\n", static_cast<int>(plugin.dispatch(effGetProgram)),
                askText(plugin, effGetProgramName, 0).c_str());
    for (int32_t index = 0; index < plugin.effect()->numPrograms; ++index)
        std::printf("program %d: %s\n", index, askText(plugin, effGetProgramNameIndexed, index).c_str());
}

}  // namespace

int infoCommand(const Arguments& args) {
    if (!checkOptions(args, {})) return 2;
    PluginLibrary plugin;
    if (!openPlugin(args, plugin)) return 1;
    plugin.dispatch(effOpen);
    printIdentity(plugin);
    printCanDo(plugin);
    printOutputs(plugin);
    printParameters(plugin);
    printPrograms(plugin);
    plugin.close();
    return 0;
}
