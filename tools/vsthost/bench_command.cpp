#include <algorithm>
#include <cstdio>
#include <vector>

#include "bank_folder.h"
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

// CPU seconds per audio second of a held chord of notes, from a fresh start of the current program.
double chordCost(PluginLibrary& plugin, int notes, long long total, float rate, int32_t blockSize) {
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    RenderSession session(plugin, rate, blockSize, ProcessMode::announced, 0);
    // All notes off first: voices of an earlier program must not ring into this one.
    const uint8_t allNotesOff[3] = {0xB0, 123, 0};
    std::vector<VstMidiEvent> events = {midiEvent(0, allNotesOff)};
    for (const VstMidiEvent& event : chord(notes)) events.push_back(event);
    const double start = processCpuSeconds();
    for (long long done = 0; done < total; done += blockSize) {
        const auto frames = static_cast<int32_t>(std::min<long long>(blockSize, total - done));
        session.processBlock(events, frames, left.data(), right.data());
        events.clear();
    }
    return (processCpuSeconds() - start) / (static_cast<double>(total) / rate);
}

}  // namespace

int benchCommand(const Arguments& args) {
    if (!checkOptions(args, {"notes", "seconds", "rate", "block", "bank", "programs", "first"})) return 2;
    const int notes = static_cast<int>(args.number("notes", 8));
    const double seconds = args.number("seconds", 10);
    const auto rate = static_cast<float>(args.number("rate", 48000));
    const auto blockSize = static_cast<int32_t>(args.number("block", 512));
    const int programs = static_cast<int>(args.number("programs", 0));
    const int first = static_cast<int>(args.number("first", 0));
    if (notes < 0 || notes > 128 || !(seconds > 0) || !(rate > 0) || blockSize <= 0 || programs < 0 || first < 0) {
        std::fprintf(stderr,
                     "bench needs 0 to 128 notes, positive --seconds, --rate and --block, and --programs and --first "
                     "of 0 or more\n");
        return 2;
    }
    // Declared before the library so that the folder goes only after the copy in it is unloaded.
    BankFolder bank;
    std::string error;
    if (args.has("bank") && !bank.create(args.positional()[0], args.text("bank", ""), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    PluginLibrary plugin;
    if (!openPlugin(args, plugin, args.has("bank") ? bank.plugin() : args.positional()[0])) return 1;
    const auto total = static_cast<long long>(seconds * rate);
    const double audio = static_cast<double>(total) / rate;
    if (programs > 0) {
        // Programs first to first + programs - 1 in turn, each with the chord held from its start.
        for (int program = first; program < first + programs && program < plugin.effect()->numPrograms; ++program) {
            plugin.dispatch(effSetProgram, 0, program);
            const double cost = chordCost(plugin, notes, total, rate, blockSize);
            std::printf("program %d: %.6f CPU seconds per audio second: %s\n", program, cost,
                        askText(plugin, effGetProgramName, 0).c_str());
        }
        plugin.close();
        return 0;
    }
    const double cost = chordCost(plugin, notes, total, rate, blockSize);
    plugin.close();
    std::printf(
        "%d notes, %.3f audio seconds at %.0f Hz in blocks of %d: %.3f CPU seconds, %.6f CPU seconds per "
        "audio second\n",
        notes, audio, static_cast<double>(rate), blockSize, cost * audio, cost);
    return 0;
}
