// claphost render MODULE (--events FILE | --midi FILE) --out FILE.wav [--rate HZ] [--block FRAMES]
//                        [--frames N] [--load-state FILE] [--save-state FILE]
// claphost params MODULE [--load-state FILE]
// claphost edit MODULE [--seconds S] [--png FILE]   (see edit_command.cpp)
// Renders an event file of vsthost's kind, or a Standard MIDI File, through the CLAP plug-in in MODULE:
// MIDI becomes timed MIDI events, parameter lines become parameter events at the start of their block
// with the step the VST 2 plug-in would make of the host float, and program lines set the Program
// parameter. A state file is loaded before the render and saved after it. params lists every parameter
// with the text of its value, and every program's name.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "clap_module.h"
#include "commands.h"
#include "event_script.h"
#include "file_bytes.h"
#include "instance/parameter_mapping.h"
#include "midi_script.h"
#include "midi_timeline.h"
#include "patch/parameter_table.h"
#include "patch/program.h"
#include "wav_file.h"

namespace {

constexpr clap_id kProgramParam = kParamCount;

bool loadStateOption(const Arguments& args, ClapModule& module) {
    if (!args.has("load-state")) return true;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readFileBytes(args.text("load-state", ""), bytes, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    if (!module.loadState(bytes)) {
        std::fprintf(stderr, "the plug-in refused the state in %s\n", args.text("load-state", "").c_str());
        return false;
    }
    return true;
}

bool saveStateOption(const Arguments& args, const ClapModule& module) {
    if (!args.has("save-state")) return true;
    std::vector<uint8_t> bytes;
    const std::string path = args.text("save-state", "");
    std::FILE* file = nullptr;
    if (!module.saveState(bytes) || (file = std::fopen(path.c_str(), "wb")) == nullptr) {
        std::fprintf(stderr, "cannot save the state to %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

void addScriptEvent(ClapModule& module, const ScriptEvent& event, int64_t start) {
    switch (event.kind) {
    case ScriptEvent::Kind::midi: module.addMidi(static_cast<uint32_t>(event.frame - start), event.midi); break;
    case ScriptEvent::Kind::parameter:
        if (event.index >= 0 && event.index < kParamCount)
            module.addParameter(0, static_cast<clap_id>(event.index),
                                hostValueToStep(event.value, parameterSteps(event.index)));
        break;
    case ScriptEvent::Kind::program: module.addParameter(0, kProgramParam, event.index); break;
    }
}

}  // namespace

int renderCommand(const Arguments& args) {
    if (args.positional().size() != 2 || (args.has("events") == args.has("midi")) || !args.has("out") ||
        !args.unknown({"events", "midi", "out", "rate", "block", "frames", "load-state", "save-state"}).empty()) {
        std::fprintf(stderr,
                     "usage: claphost render MODULE (--events FILE | --midi FILE) --out FILE.wav [--rate HZ] "
                     "[--block FRAMES] [--frames N] [--load-state FILE] [--save-state FILE]\n");
        return 2;
    }
    const double rate = args.number("rate", 48000);
    const auto blockSize = static_cast<int64_t>(args.number("block", 512));
    if (!(rate > 0) || rate > kMaxMidiSampleRate || blockSize <= 0 || blockSize > (1 << 20)) {
        std::fprintf(stderr, "render needs a positive --rate and --block\n");
        return 2;
    }
    std::vector<ScriptEvent> script;
    int64_t lastFrame = 0;
    if (args.has("midi")) {
        std::string error;
        if (!readMidiScript(args.text("midi", ""), static_cast<uint32_t>(rate), script, lastFrame, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    } else {
        std::string error;
        if (!readEventScript(args.text("events", ""), script, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        lastFrame = script.empty() ? 0 : script.back().frame;
    }
    const auto total = static_cast<int64_t>(args.number("frames", static_cast<double>(lastFrame) + rate));
    if (total < 0) {
        std::fprintf(stderr, "render needs 0 or more --frames\n");
        return 2;
    }
    ClapModule module;
    if (!module.open(args.positional()[1], rate, static_cast<uint32_t>(blockSize))) {
        std::fprintf(stderr, "%s\n", module.error().c_str());
        return 1;
    }
    if (!loadStateOption(args, module)) return 1;
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    std::vector<float> interleaved;
    interleaved.reserve(static_cast<size_t>(total) * 2);
    size_t next = 0;
    for (int64_t start = 0; start < total; start += blockSize) {
        const int64_t frames = std::min(blockSize, total - start);
        for (; next < script.size() && script[next].frame < start + frames; ++next)
            addScriptEvent(module, script[next], start);
        module.process(static_cast<uint32_t>(frames), left.data(), right.data());
        for (int64_t i = 0; i < frames; ++i) {
            interleaved.push_back(left[static_cast<size_t>(i)]);
            interleaved.push_back(right[static_cast<size_t>(i)]);
        }
    }
    const std::string reason = writeFloatWav(args.text("out", ""), interleaved, static_cast<int>(rate));
    if (!reason.empty()) {
        std::fprintf(stderr, "cannot write %s: %s\n", args.text("out", "").c_str(), reason.c_str());
        return 1;
    }
    if (!saveStateOption(args, module)) return 1;
    std::printf("rendered %lld frames\n", static_cast<long long>(total));
    return 0;
}

int paramsCommand(const Arguments& args) {
    if (args.positional().size() != 2 || !args.unknown({"load-state"}).empty()) {
        std::fprintf(stderr, "usage: claphost params MODULE [--load-state FILE]\n");
        return 2;
    }
    ClapModule module;
    if (!module.open(args.positional()[1], 48000, 512)) {
        std::fprintf(stderr, "%s\n", module.error().c_str());
        return 1;
    }
    if (!loadStateOption(args, module)) return 1;
    const auto* parameters = module.extension<clap_plugin_params>(kClapParamsId);
    if (parameters == nullptr) {
        std::fprintf(stderr, "the plug-in has no parameters\n");
        return 1;
    }
    const clap_plugin* plugin = module.plugin();
    char text[256];
    for (uint32_t index = 0; index < parameters->count(plugin); ++index) {
        clap_param_info info{};
        double value = 0;
        if (!parameters->get_info(plugin, index, &info) || !parameters->get_value(plugin, info.id, &value) ||
            !parameters->value_to_text(plugin, info.id, value, text, sizeof text)) {
            std::fprintf(stderr, "parameter %u cannot be read\n", index);
            return 1;
        }
        std::printf("param %u \"%s\" module \"%s\" %g..%g default %g value %g \"%s\"\n", info.id, info.name,
                    info.module, info.min_value, info.max_value, info.default_value, value, text);
    }
    for (int program = 0; program < kProgramCount; ++program) {
        if (!parameters->value_to_text(plugin, kProgramParam, program, text, sizeof text)) return 1;
        std::printf("program %d \"%s\"\n", program, text);
    }
    return 0;
}

int main(int argc, char** argv) {
    const Arguments args(argc - 1, argv + 1, {});
    const std::string command = args.positional().empty() ? "" : args.positional()[0];
    if (command == "render") return renderCommand(args);
    if (command == "params") return paramsCommand(args);
    if (command == "edit") return editCommand(args);
    std::fprintf(stderr, "usage: claphost render|params|edit MODULE [options]\n");
    return 2;
}
