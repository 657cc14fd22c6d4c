#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "bank_folder.h"
#include "commands.h"
#include "event_script.h"
#include "host_callback.h"
#include "midi_script.h"
#include "midi_timeline.h"
#include "render_session.h"
#include "wav_file.h"

namespace {

// The most frames a float WAV file can hold: its sizes are 32-bit and each frame takes 8 bytes.
constexpr int64_t kMaxWavFrames = (UINT32_MAX - 64) / 8;
// The longest render made unless --max-seconds allows more: a file that asks for hours is refused before the
// memory for it is taken.
constexpr double kDefaultMaxSeconds = 3600;
// Renders shorter than this show no progress.
constexpr double kQuietSeconds = 1.0;
constexpr double kProgressInterval = 0.5;

// Whether both paths name one existing file.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::exists(b, error) && std::filesystem::equivalent(a, b, error);
}

struct RenderResult {
    std::vector<float> interleaved;
    float peak = 0;
    size_t nonZero = 0;
};

// Applies the host-side lines (parameters, programs) due before the block that starts at start and
// gathers the block's MIDI events. A block with more events than one list holds ends early, before
// the first event that does not fit, which then starts the next block.
std::vector<VstMidiEvent> eventsForBlock(PluginLibrary& plugin, const std::vector<ScriptEvent>& script, size_t& next,
                                         int64_t start, int32_t& frames) {
    std::vector<VstMidiEvent> block;
    AEffect* effect = plugin.effect();
    for (; next < script.size() && script[next].frame < start + frames; ++next) {
        const ScriptEvent& event = script[next];
        const auto delta = static_cast<int32_t>(event.frame - start);
        if (block.size() == RenderSession::kMaxBlockEvents && delta > 0) {
            frames = delta;
            break;
        }
        switch (event.kind) {
        case ScriptEvent::Kind::midi: block.push_back(midiEvent(delta, event.midi)); break;
        case ScriptEvent::Kind::parameter: effect->setParameter(effect, event.index, event.value); break;
        case ScriptEvent::Kind::program: plugin.dispatch(effSetProgram, 0, event.index); break;
        }
    }
    return block;
}

// Shows how far a long render has come, on stderr so that the report on stdout stays the same.
class Progress {
public:
    explicit Progress(int64_t total) : total(total) {}
    ~Progress() {
        if (shown) std::fprintf(stderr, "\rrendering: 100 %% of %lld frames\n", static_cast<long long>(total));
    }

    void update(int64_t done) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        if (elapsed < kQuietSeconds || elapsed < lastShown + kProgressInterval) return;
        lastShown = elapsed;
        shown = true;
        std::fprintf(stderr, "\rrendering: %3d %% of %lld frames", static_cast<int>(100 * done / total),
                     static_cast<long long>(total));
        std::fflush(stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    const int64_t total;
    const Clock::time_point started = Clock::now();
    double lastShown = 0;
    bool shown = false;
};

void render(PluginLibrary& plugin, RenderSession& session, const std::vector<ScriptEvent>& script, int64_t total,
            int32_t blockSize, int64_t emptyBlockFrame, RenderResult& result) {
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    result.interleaved.reserve(static_cast<size_t>(total) * 2);
    size_t next = 0;
    Progress progress(total);
    int32_t frames = 0;
    for (int64_t start = 0; start < total; start += frames) {
        progress.update(start);
        frames = static_cast<int32_t>(std::min<int64_t>(blockSize, total - start));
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

// Reads the --midi file into script lines of its messages, placed at the rate's frames; prints the
// problem and returns false when the file cannot be read or played.
bool readMidiOption(const Arguments& args, float rate, std::vector<ScriptEvent>& script, int64_t& endFrame) {
    const std::string path = args.text("midi", "");
    if (rate != std::floor(rate) || rate > static_cast<float>(kMaxMidiSampleRate)) {
        std::fprintf(stderr, "render --midi needs a whole --rate of at most %u\n", kMaxMidiSampleRate);
        return false;
    }
    std::string error;
    if (!readMidiScript(path, static_cast<uint32_t>(rate), script, endFrame, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int renderCommand(const Arguments& args) {
    if (!checkOptions(args, {"events", "midi", "out", "rate", "block", "frames", "tail", "program", "bank", "replacing",
                             "accumulate", "prefill", "file-order", "empty-block-before", "max-seconds"}))
        return 2;
    const std::string outPath = args.text("out", "");
    if (outPath.empty() || (args.has("replacing") && args.has("accumulate")) ||
        (args.has("events") && args.has("midi"))) {
        std::fprintf(stderr,
                     "render needs --out, at most one of --replacing and --accumulate and at most one of "
                     "--events and --midi\n");
        return 2;
    }
    for (const char* input : {"events", "midi", "bank"}) {
        if (args.has(input) && sameFile(args.text(input, ""), outPath)) {
            std::fprintf(stderr, "render --out %s names the --%s file\n", outPath.c_str(), input);
            return 2;
        }
    }
    if (!args.positional().empty() && sameFile(args.positional()[0], outPath)) {
        std::fprintf(stderr, "render --out %s names the plug-in\n", outPath.c_str());
        return 2;
    }
    const auto rate = static_cast<float>(args.number("rate", 48000));
    const auto blockSize = static_cast<int32_t>(args.number("block", 512));
    const double tail = args.number("tail", 1);
    if (blockSize <= 0 || !(rate > 0) || !(tail >= 0)) {
        std::fprintf(stderr, "render needs a positive --rate and --block and a --tail of 0 or more\n");
        return 2;
    }
    std::vector<ScriptEvent> script;
    int64_t lastFrame = 0;
    if (args.has("midi")) {
        if (!readMidiOption(args, rate, script, lastFrame)) return 2;
    } else {
        if (!readScriptOption(args, script)) return 2;
        lastFrame = script.empty() ? 0 : script.back().frame;
    }
    const double length = args.number("frames", static_cast<double>(lastFrame) + tail * static_cast<double>(rate));
    if (!(length >= 0 && length <= static_cast<double>(kMaxWavFrames))) {
        std::fprintf(stderr, "render needs 0 to %lld frames\n", static_cast<long long>(kMaxWavFrames));
        return 2;
    }
    const double maxSeconds = args.number("max-seconds", kDefaultMaxSeconds);
    if (!(length <= maxSeconds * static_cast<double>(rate))) {
        std::fprintf(stderr, "render of %.1f s is longer than the limit of %.1f s; --max-seconds S raises it\n",
                     length / static_cast<double>(rate), maxSeconds);
        return 2;
    }
    const auto total = static_cast<int64_t>(length);
    if (args.has("file-order")) {
        // Each block's events reach the plug-in in the order of the file, not of their frames.
        std::stable_sort(script.begin(), script.end(), [blockSize](const ScriptEvent& a, const ScriptEvent& b) {
            return a.frame / blockSize != b.frame / blockSize ? a.frame < b.frame : a.line < b.line;
        });
    }
    const ProcessMode mode = args.has("replacing")    ? ProcessMode::replacing
                             : args.has("accumulate") ? ProcessMode::accumulate
                                                      : ProcessMode::announced;

    // Declared before the library so that the folder goes only after the copy in it is unloaded.
    BankFolder bank;
    std::string error;
    if (args.has("bank") && !bank.create(args.positional()[0], args.text("bank", ""), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    PluginLibrary plugin;
    if (!openPlugin(args, plugin, args.has("bank") ? bank.plugin() : args.positional()[0])) return 1;
    if (args.has("program")) {
        const double program = args.number("program", -1);
        if (program != std::floor(program) || program < 0 || program >= plugin.effect()->numPrograms) {
            std::fprintf(stderr, "render needs a --program from 0 to %d\n", plugin.effect()->numPrograms - 1);
            return 2;
        }
        ScriptEvent event{};
        event.kind = ScriptEvent::Kind::program;
        event.index = static_cast<int32_t>(program);
        script.insert(script.begin(), event);
    }
    RenderResult result;
    bool replacing = false;
    {
        RenderSession session(plugin, rate, blockSize, mode, static_cast<float>(args.number("prefill", 0)));
        replacing = session.replacing();
        render(plugin, session, script, total, blockSize, static_cast<int64_t>(args.number("empty-block-before", -1)),
               result);
    }
    plugin.close();
    const std::string reason = writeFloatWav(outPath, result.interleaved, static_cast<int>(rate));
    if (!reason.empty()) {
        std::fprintf(stderr, "cannot write %s: %s\n", outPath.c_str(), reason.c_str());
        return 1;
    }
    std::printf("rendered %lld frames with %s, peak %.6f, non-zero samples %zu\n", static_cast<long long>(total),
                replacing ? "processReplacing" : "process", static_cast<double>(result.peak), result.nonZero);
    for (const std::string& line : hostState().reports) std::printf("host: %s\n", line.c_str());
    std::printf("wrote %s\n", outPath.c_str());
    return 0;
}
