#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "edit_window.h"
#include "event_script.h"
#include "host_callback.h"
#include "render_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kEventInterval = std::chrono::milliseconds(5);
constexpr auto kIdleInterval = std::chrono::milliseconds(20);
// Ardour shows its parent window at 1 x 1 and sizes it from the editor's rectangle about this late.
constexpr auto kLateResize = std::chrono::milliseconds(100);
constexpr float kAudioRate = 48000;
constexpr int32_t kAudioBlock = 512;

void printNewReports(size_t& printed) {
    HostState& host = hostState();
    std::lock_guard<std::mutex> lock(host.mutex);
    for (; printed < host.reports.size(); ++printed) std::printf("host: %s\n", host.reports[printed].c_str());
    std::fflush(stdout);
}

// Renders in real time on a thread of its own while the editor is open, as a host's audio
// thread does, applying the script's parameter and program lines from that thread.
class AudioThread {
public:
    AudioThread(PluginLibrary& plugin, std::vector<ScriptEvent> script)
        : plugin(plugin),
          script(std::move(script)),
          session(plugin, kAudioRate, kAudioBlock, ProcessMode::announced, 0) {
        worker = std::thread([this] { run(); });
    }
    ~AudioThread() {
        stop = true;
        worker.join();
        std::printf("audio blocks: %lld\n", static_cast<long long>(blocks));
    }

private:
    void run() {
        std::vector<float> left(kAudioBlock), right(kAudioBlock);
        const auto blockTime = std::chrono::microseconds(static_cast<int64_t>(kAudioBlock * 1e6 / kAudioRate));
        auto due = Clock::now();
        size_t next = 0;
        while (!stop) {
            const int64_t start = blocks * kAudioBlock;
            std::vector<VstMidiEvent> events;
            AEffect* effect = plugin.effect();
            for (; next < script.size() && script[next].frame < start + kAudioBlock; ++next) {
                const ScriptEvent& event = script[next];
                if (event.kind == ScriptEvent::Kind::midi)
                    events.push_back(midiEvent(static_cast<int32_t>(event.frame - start), event.midi));
                else if (event.kind == ScriptEvent::Kind::parameter)
                    effect->setParameter(effect, event.index, event.value);
                else plugin.dispatch(effSetProgram, 0, event.index);
            }
            session.processBlock(events, kAudioBlock, left.data(), right.data());
            ++blocks;
            due += blockTime;
            std::this_thread::sleep_until(due);
        }
    }

    PluginLibrary& plugin;
    std::vector<ScriptEvent> script;
    RenderSession session;
    std::atomic<bool> stop{false};
    int64_t blocks = 0;
    std::thread worker;
};

// Runs the open editor until the window closes or the time is up.
void runEditor(PluginLibrary& plugin, EditWindow& window, double seconds, bool startSmall, int32_t width,
               int32_t height) {
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto nextIdle = start;
    bool resized = !startSmall;
    size_t printed = 0;
    while (seconds <= 0 || Clock::now() < end) {
        if (!window.processEvents()) break;
        const auto now = Clock::now();
        if (!resized && now - start >= kLateResize) {
            window.resize(width, height);
            resized = true;
        }
        if (now >= nextIdle) {
            plugin.dispatch(effEditIdle);
            nextIdle = now + kIdleInterval;
        }
        printNewReports(printed);
        std::this_thread::sleep_for(kEventInterval);
    }
    window.processEvents();
    plugin.dispatch(effEditIdle);
    printNewReports(printed);
}

void printParameters(PluginLibrary& plugin) {
    AEffect* effect = plugin.effect();
    for (int32_t index = 0; index < effect->numParams; ++index)
        std::printf("parameter %d: %.9g\n", index, static_cast<double>(effect->getParameter(effect, index)));
}

}  // namespace

int editCommand(const Arguments& args) {
    if (!checkOptions(args, {"seconds", "png", "audio", "events", "start-small"})) return 2;
    std::vector<ScriptEvent> script;
    if (!readScriptOption(args, script)) return 2;
    PluginLibrary plugin;
    if (!openPlugin(args, plugin)) return 1;
    const bool audio = args.has("audio") || args.has("events");
    if (!audio) plugin.dispatch(effOpen);
    ERect* rect = nullptr;
    plugin.dispatch(effEditGetRect, 0, 0, &rect);
    if (rect == nullptr) {
        std::printf("editor rectangle: none\n");
        return 1;
    }
    const int32_t width = rect->right - rect->left;
    const int32_t height = rect->bottom - rect->top;
    EditWindow window;
    const bool startSmall = args.has("start-small");
    if (!window.create(startSmall ? 1 : width, startSmall ? 1 : height)) return 1;
    int result = 0;
    {
        std::unique_ptr<AudioThread> audioThread;
        if (audio) audioThread = std::make_unique<AudioThread>(plugin, std::move(script));
        plugin.dispatch(effEditOpen, 0, window.displayValue(), window.handle());
        std::printf("editor open: %dx%d\n", width, height);
        std::fflush(stdout);
        runEditor(plugin, window, args.number("seconds", 0), startSmall, width, height);
        const std::string pngPath = args.text("png", "");
        RgbImage image;
        if (!pngPath.empty() && (!window.capture(image) || !writePngFile(pngPath.c_str(), image))) {
            std::fprintf(stderr, "cannot save the window to %s\n", pngPath.c_str());
            result = 1;
        }
        plugin.dispatch(effEditClose);
    }
    std::printf("idle calls: %d\n", hostState().idleCalls);
    printParameters(plugin);
    plugin.close();
    return result;
}
