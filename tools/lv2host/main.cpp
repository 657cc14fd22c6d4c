// lv2host render BUNDLE --events FILE --out FILE.wav [--rate HZ] [--block FRAMES] [--frames N]
// Renders an event file of vsthost's kind through the LV2 plug-in in BUNDLE: MIDI lines become timed
// events of the block's sequence, parameter lines set the parameter's port to the step the VST 2
// plug-in would make of the host float, and program lines set the program port.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "event_script.h"
#include "formats/lv2/uris.h"
#include "lv2_instance.h"
#include "formats/lv2/port_layout.h"
#include "instance/parameter_mapping.h"
#include "wav_file.h"

namespace {

// Program change and channel pressure carry one data byte, the other channel messages two.
uint32_t midiSize(uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3; }

void applyScriptEvent(Lv2Instance& plugin, const ScriptEvent& event, int64_t start) {
    switch (event.kind) {
    case ScriptEvent::Kind::midi: plugin.addMidiEvent(event.frame - start, event.midi, midiSize(event.midi[0])); break;
    case ScriptEvent::Kind::parameter:
        if (event.index >= 0 && event.index < kParamCount)
            plugin.control(static_cast<uint32_t>(event.index)) =
                static_cast<float>(hostValueToStep(event.value, parameterSteps(event.index)));
        break;
    case ScriptEvent::Kind::program: plugin.control(kProgramPort) = static_cast<float>(event.index); break;
    }
}

int render(const Arguments& args) {
    if (args.positional().size() != 2 || !args.has("events") || !args.has("out") ||
        !args.unknown({"events", "out", "rate", "block", "frames"}).empty()) {
        std::fprintf(stderr,
                     "usage: lv2host render BUNDLE --events FILE --out FILE.wav [--rate HZ] [--block FRAMES] "
                     "[--frames N]\n");
        return 2;
    }
    std::vector<ScriptEvent> script;
    std::string error;
    if (!readEventScript(args.text("events", ""), script, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const double rate = args.number("rate", 48000);
    const auto blockSize = static_cast<int64_t>(args.number("block", 512));
    const int64_t lastFrame = script.empty() ? 0 : script.back().frame;
    const auto total = static_cast<int64_t>(args.number("frames", static_cast<double>(lastFrame) + rate));
    if (!(rate > 0) || blockSize <= 0 || total < 0) {
        std::fprintf(stderr, "render needs a positive --rate and --block\n");
        return 2;
    }
    const std::string bundle = args.positional()[1];
    Lv2Instance plugin;
    if (!plugin.open(bundle + "/brelvox.so", bundle, BRELVOX_LV2_URI, rate, kPortCount)) {
        std::fprintf(stderr, "%s\n", plugin.error().c_str());
        return 1;
    }
    for (int index = 0; index < kParamCount; ++index)
        plugin.control(static_cast<uint32_t>(index)) = static_cast<float>(parameterDefault(index));
    plugin.control(kClipOutputPort) = 1;
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    plugin.connectAudio(kLeftOutputPort, left.data());
    plugin.connectAudio(kRightOutputPort, right.data());
    plugin.connectSequence(kMidiInputPort);
    plugin.connectOutputSequence(kNotifyPort, kNotifyCapacity);
    plugin.activate();
    // The ports' first values stand as the plug-in found them.
    plugin.run(0);

    std::vector<float> interleaved;
    interleaved.reserve(static_cast<size_t>(total) * 2);
    size_t next = 0;
    for (int64_t start = 0; start < total; start += blockSize) {
        const int64_t frames = std::min(blockSize, total - start);
        plugin.clearEvents();
        for (; next < script.size() && script[next].frame < start + frames; ++next)
            applyScriptEvent(plugin, script[next], start);
        plugin.run(static_cast<uint32_t>(frames));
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
    std::printf("rendered %lld frames, playing program %d\n", static_cast<long long>(total),
                static_cast<int>(plugin.control(kPlayingProgramPort)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments args(argc - 1, argv + 1, {});
    if (args.positional().empty() || args.positional()[0] != "render") {
        std::fprintf(stderr, "usage: lv2host render BUNDLE --events FILE --out FILE.wav [options]\n");
        return 2;
    }
    return render(args);
}
