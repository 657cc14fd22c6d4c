#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "event_script.h"
#include "host_callback.h"
#include "render_session.h"
#include "wav_file.h"

namespace {

struct RenderResult {
    std::vector<float> interleaved;
    float peak = 0;
    size_t nonZero = 0;
};

// Applies the host-side lines (parameters, programs) due before the block that starts at start and
// gathers the block's MIDI events.
std::vector<VstMidiEvent> eventsForBlock(PluginLibrary& plugin, const std::vector<ScriptEvent>& script, size_t& next,
                                         int64_t start, int32_t frames) {
    std::vector<VstMidiEvent> block;
    AEffect* effect = plugin.effect();
    for (; next < script.size() && script[next].frame < start + frames; ++next) {
        const ScriptEvent& event = script[next];
        const auto delta = static_cast<int32_t>(event.frame - start);
        switch (event.kind) {
        case ScriptEvent::Kind::midi:
            block.push_back(midiEvent(delta, event.midi));
            break;
        case ScriptEvent::Kind::parameter:
            effect->setParameter(effect, event.index, event.value);
            break;
        case ScriptEvent::Kind::program:
            plugin.dispatch(effSetProgram, 0, event.index);
            break;
        }
    }
    return block;
}

void render(PluginLibrary& plugin, RenderSession& session, const std::vector<ScriptEvent>& script, int64_t total,
            int32_t blockSize, int64_t emptyBlockFrame, RenderResult& result) {
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    result.interleaved.reserve(static_cast<size_t>(total) * 2);
    size_t next = 0;
    for (int64_t start = 0; start < total; start += blockSize) {
        const auto frames = static_cast<int32_t>(std::min<int64_t>(blockSize, total - start));
        std::vector<VstMidiEvent> events = eventsForBlock(plugin, script, next, start, frames);
        if (start <= emptyBlockFrame && emptyBlockFrame < start + frames) {
            // The block's events go with a request for no frames; the block itself then brings none.
            session.processBlock(events, 0, left.data(), right.data());
            events.clear();
        }
        session.processBlock(events, frames, left.data(), right.data());
        for (int32_t i = 0; i < frames; ++i) {
            for (float sample : {left[static_cast<size_t>(i)], right[static_cast<size_t>(i)]}) {
                result.interleaved.push_back(sample);
                result.peak = std::max(result.peak, std::fabs(sample));
                result.nonZero += sample != 0.0f;
            }
        }
    }
}

} // namespace

int renderCommand(const Arguments& args) {
    if (!checkOptions(args, {"events", "out", "rate", "block", "frames", "replacing", "accumulate", "prefill",
                             "file-order", "empty-block-before"}))
        return 2;
    const std::string outPath = args.text("out", "");
    if (outPath.empty() || (args.has("replacing") && args.has("accumulate"))) {
        std::fprintf(stderr, "render needs --out and at most one of --replacing and --accumulate\n");
        return 2;
    }
    std::vector<ScriptEvent> script;
    if (!readScriptOption(args, script))
        return 2;
    const auto rate = static_cast<float>(args.number("rate", 48000));
    const auto blockSize = static_cast<int32_t>(args.number("block", 512));
    const int64_t lastFrame = script.empty() ? 0 : script.back().frame;
    const auto total = static_cast<int64_t>(args.number("frames", static_cast<double>(lastFrame + rate)));
    if (blockSize <= 0 || !(rate > 0) || total < 0) {
        std::fprintf(stderr, "render needs a positive --rate and --block\n");
        return 2;
    }
    if (args.has("file-order")) {
        // Each block's events reach the plug-in in the order of the file, not of their frames.
        std::stable_sort(script.begin(), script.end(), [blockSize](const ScriptEvent& a, const ScriptEvent& b) {
            return a.frame / blockSize != b.frame / blockSize ? a.frame < b.frame : a.line < b.line;
        });
    }
    const ProcessMode mode = args.has("replacing")    ? ProcessMode::replacing
                             : args.has("accumulate") ? ProcessMode::accumulate
                                                      : ProcessMode::announced;

    PluginLibrary plugin;
    if (!openPlugin(args, plugin))
        return 1;
    RenderResult result;
    bool replacing = false;
    {
        RenderSession session(plugin, rate, blockSize, mode, static_cast<float>(args.number("prefill", 0)));
        replacing = session.replacing();
        render(plugin, session, script, total, blockSize,
               static_cast<int64_t>(args.number("empty-block-before", -1)), result);
    }
    plugin.close();
    if (!writeFloatWav(outPath, result.interleaved, static_cast<int>(rate))) {
        std::fprintf(stderr, "cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("rendered %lld frames with %s, peak %.6f, non-zero samples %zu\n", static_cast<long long>(total),
                replacing ? "processReplacing" : "process", static_cast<double>(result.peak), result.nonZero);
    for (const std::string& line : hostState().reports)
        std::printf("host: %s\n", line.c_str());
    std::printf("wrote %s\n", outPath.c_str());
    return 0;
}
