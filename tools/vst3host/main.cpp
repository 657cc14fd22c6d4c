// vst3host render BUNDLE (--events FILE | --midi FILE) --out FILE.wav [--rate HZ] [--block FRAMES]
//          [--frames N] [--tail SECONDS] [--state-in FILE] [--state-out FILE]
// Renders an event file of vsthost's kind, or a Standard MIDI File, through the VST3 instrument in
// BUNDLE as a host does: notes become events, pitch bend and controllers go through the plug-in's MIDI
// mapping, program changes set the program parameter, and parameter and program lines change their
// parameter at the start of the block that holds them. --state-in gives the plug-in a saved state
// first; --state-out saves its state after the render. vst3host edit opens the editor: see
// edit_command.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "event_script.h"
#include "file_bytes.h"
#include "midi_script.h"
#include "midi_timeline.h"
#include "platform/file_replace.h"
#include "vst3_plugin.h"
#include "wav_file.h"

namespace {

constexpr int32_t kLastProgram = 127;

bool readScript(const Arguments& args, double rate, std::vector<ScriptEvent>& script, int64_t& endFrame) {
    std::string error;
    if (args.has("events")) {
        if (!readEventScript(args.text("events", ""), script, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        endFrame = script.empty() ? 0 : script.back().frame;
        return true;
    }
    if (rate != std::floor(rate) || rate > kMaxMidiSampleRate) {
        std::fprintf(stderr, "render --midi needs a whole --rate of at most %u\n", kMaxMidiSampleRate);
        return false;
    }
    if (!readMidiScript(args.text("midi", ""), static_cast<uint32_t>(rate), script, endFrame, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

void addScriptEvent(Vst3Plugin& plugin, MidiTranslator* translator, const ScriptEvent& event, int64_t start,
                    EventList& events, ParameterChanges& changes) {
    switch (event.kind) {
    case ScriptEvent::Kind::midi:
        if (translator != nullptr)
            translator->add({event.frame, event.midi[0], event.midi[1], event.midi[2]},
                            static_cast<int32_t>(event.frame - start), events, changes);
        break;
    case ScriptEvent::Kind::parameter:
        changes.add(static_cast<vst3::ParamID>(event.index), 0, event.value);
        plugin.controller().setParamNormalized(static_cast<vst3::ParamID>(event.index), event.value);
        break;
    case ScriptEvent::Kind::program:
        changes.add(plugin.programParameter(), 0, static_cast<double>(event.index) / kLastProgram);
        break;
    }
}

int render(const Arguments& args) {
    if (args.positional().size() != 2 || args.has("events") == args.has("midi") || !args.has("out") ||
        !args.unknown({"events", "midi", "out", "rate", "block", "frames", "tail", "state-in", "state-out"}).empty()) {
        std::fprintf(stderr,
                     "usage: vst3host render BUNDLE (--events FILE | --midi FILE) --out FILE.wav [--rate HZ] "
                     "[--block FRAMES] [--frames N] [--tail SECONDS] [--state-in FILE] [--state-out FILE]\n");
        return 2;
    }
    const double rate = args.number("rate", 48000);
    const auto blockSize = static_cast<int32_t>(args.number("block", 512));
    const double tail = args.number("tail", 1);
    std::vector<ScriptEvent> script;
    int64_t endFrame = 0;
    if (!(rate > 0) || blockSize <= 0 || !(tail >= 0)) {
        std::fprintf(stderr, "render needs a positive --rate and --block and a --tail of 0 or more\n");
        return 2;
    }
    if (!readScript(args, rate, script, endFrame)) return 2;
    const auto total = static_cast<int64_t>(args.number("frames", static_cast<double>(endFrame) + tail * rate));

    Vst3Plugin plugin;
    std::string error;
    std::vector<uint8_t> state;
    if (!plugin.open(args.positional()[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (args.has("state-in")) {
        if (!readFileBytes(args.text("state-in", ""), state, error) || !plugin.loadState(state)) {
            std::fprintf(stderr, "the plug-in refuses the state in %s %s\n", args.text("state-in", "").c_str(),
                         error.c_str());
            return 1;
        }
    }
    if (!plugin.start(rate, blockSize, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    MidiTranslator translator(*plugin.midiMapping(), plugin.programParameter());
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    std::vector<float> interleaved;
    interleaved.reserve(static_cast<size_t>(total) * 2);
    size_t next = 0;
    for (int64_t start = 0; start < total; start += blockSize) {
        const auto frames = static_cast<int32_t>(std::min<int64_t>(blockSize, total - start));
        EventList events;
        ParameterChanges changes;
        for (; next < script.size() && script[next].frame < start + frames; ++next)
            addScriptEvent(plugin, plugin.midiMapping() ? &translator : nullptr, script[next], start, events, changes);
        plugin.process(frames, left.data(), right.data(), events, changes);
        for (int32_t i = 0; i < frames; ++i) {
            interleaved.push_back(left[static_cast<size_t>(i)]);
            interleaved.push_back(right[static_cast<size_t>(i)]);
        }
    }
    plugin.stop();
    const std::string outPath = args.text("out", "");
    const std::string reason = writeFloatWav(outPath, interleaved, static_cast<int>(rate));
    if (!reason.empty()) {
        std::fprintf(stderr, "cannot write %s: %s\n", outPath.c_str(), reason.c_str());
        return 1;
    }
    if (args.has("state-out")) {
        const std::string statePath = args.text("state-out", "");
        const std::string failure = plugin.saveState(state)
                                        ? replaceFile(statePath.c_str(), {bytesOf(state.data(), state.size())})
                                        : "the plug-in gives no state";
        if (!failure.empty()) {
            std::fprintf(stderr, "cannot write %s: %s\n", statePath.c_str(), failure.c_str());
            return 1;
        }
    }
    std::printf("rendered %lld frames\n", static_cast<long long>(total));
    return 0;
}

}  // namespace

int editCommand(const Arguments& args);

int main(int argc, char** argv) {
    const Arguments args(argc - 1, argv + 1, {});
    if (!args.positional().empty() && args.positional()[0] == "render") return render(args);
    if (!args.positional().empty() && args.positional()[0] == "edit") return editCommand(args);
    std::fprintf(stderr,
                 "usage: vst3host render BUNDLE (--events FILE | --midi FILE) --out FILE.wav [options]\n"
                 "       vst3host edit BUNDLE [--seconds S] [--png FILE]\n");
    return 2;
}
