/*
 * Measures the CPU time a plug-in needs to render a held chord, and prints it in total and per
 * second of audio. The clock runs only around the block loop, so loading the plug-in and setting
 * up the session are left out.
 */
#include <algorithm>
#include <cstdio>
#include <vector>

#include "commands.h"
#include "cpu_clock.h"
#include "render_session.h"

namespace {

constexpr int kLowestNote = 36;
constexpr int kNoteSpacing = 7;
constexpr int kVelocity = 100;

// A chord of count notes a fifth apart from the low C up, folded back into the keyboard.
std::vector<VstMidiEvent> chord(int count) {
    std::vector<VstMidiEvent> events;
    for (int i = 0; i < count; ++i) {
        // The offset wraps at 84, which keeps notes between 36 and 119. Seven goes into 84 twelve
        // times, so the thirteenth note is 36 again and larger counts repeat the same twelve
        // pitches.
        const uint8_t bytes[3] = {0x90, static_cast<uint8_t>(kLowestNote + (i * kNoteSpacing) % 84), kVelocity};
        events.push_back(midiEvent(0, bytes));
    }
    return events;
}

}  // namespace

int benchCommand(const Arguments& args) {
    if (!checkOptions(args, {"notes", "seconds", "rate", "block"})) return 2;
    const int notes = static_cast<int>(args.number("notes", 8));
    const double seconds = args.number("seconds", 10);
    const auto rate = static_cast<float>(args.number("rate", 48000));
    const auto blockSize = static_cast<int32_t>(args.number("block", 512));
    // The negated comparisons also refuse NaN, which strtod can return.
    if (notes < 0 || notes > 128 || !(seconds > 0) || !(rate > 0) || blockSize <= 0) {
        std::fprintf(stderr, "bench needs 0 to 128 notes and positive --seconds, --rate and --block\n");
        return 2;
    }
    PluginLibrary plugin;
    if (!openPlugin(args, plugin)) return 1;
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    const auto total = static_cast<long long>(seconds * rate);
    double cpu = 0;
    {
        RenderSession session(plugin, rate, blockSize, ProcessMode::announced, 0);
        std::vector<VstMidiEvent> events = chord(notes);
        const double start = processCpuSeconds();
        for (long long done = 0; done < total; done += blockSize) {
            // The last block may be short: 480000 frames in blocks of 512 make 937 full blocks and
            // one of 256.
            const auto frames = static_cast<int32_t>(std::min<long long>(blockSize, total - done));
            session.processBlock(events, frames, left.data(), right.data());
            // The notes start in the first block only and get no note-off.
            events.clear();
        }
        cpu = processCpuSeconds() - start;
    }
    plugin.close();
    const double audio = static_cast<double>(total) / rate;
    std::printf(
        "%d notes, %.3f audio seconds at %.0f Hz in blocks of %d: %.3f CPU seconds, %.6f CPU seconds per "
        "audio second\n",
        notes, audio, static_cast<double>(rate), blockSize, cpu, cpu / audio);
    return 0;
}
