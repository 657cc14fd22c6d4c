#include <cstdio>
#include <cstring>

#include "commands.h"
#include "host_callback.h"
#include "host_thread.h"
#include "x87_control.h"

namespace {

struct Command {
    const char* name;
    int (*run)(const Arguments&);
    const char* usage;
};

constexpr Command kCommands[] = {
    {"info", infoCommand, "info PLUGIN"},
    {"displays", displaysCommand, "displays PLUGIN --values FILE"},
    {"render", renderCommand,
     "render PLUGIN --events FILE|--midi FILE.mid --out WAV [--rate R] [--block N] [--frames N] [--tail SECONDS] "
     "[--program N] [--bank FILE] [--replacing|--accumulate] [--prefill X] [--file-order] "
     "[--empty-block-before FRAME]"},
    {"bench", benchCommand,
     "bench PLUGIN [--notes N] [--seconds S] [--rate R] [--block N] [--bank FILE] [--programs N] [--first N]"},
    {"edit", editCommand, "edit PLUGIN [--seconds S] [--png FILE] [--audio] [--events FILE] [--start-small]"},
};

// Flags take no value; every other option takes one.
const std::vector<std::string> kFlags = {"thread", "replacing", "accumulate", "audio", "start-small", "file-order"};

int usage() {
    std::fprintf(stderr, "usage: vsthost COMMAND ...\n");
    for (const Command& command : kCommands) std::fprintf(stderr, "  vsthost %s\n", command.usage);
    std::fprintf(stderr, "common options: --host-version V, --entry NAME, --thread\n");
    return 2;
}

// Windows starts every thread but the first at 53-bit x87 precision, as real hosts' audio and
// interface threads run; the plug-in must cope there and restore what it found.
int runOnThread(const Command& command, const Arguments& args) {
    int result = 0;
    runOnHostThread([&] {
        const uint16_t before = x87ControlWord();
        result = command.run(args);
        const uint16_t after = x87ControlWord();
        if (before != after) {
            std::fprintf(stderr, "x87 control word changed from %04x to %04x\n", before, after);
            result = 4;
        }
    });
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0) continue;
        const Arguments args(argc - 2, argv + 2, kFlags);
        if (args.incomplete() || args.positional().empty()) return usage();
        hostState().version = static_cast<intptr_t>(args.number("host-version", 2400));
        const int result = args.has("thread") ? runOnThread(command, args) : command.run(args);
        std::fflush(stdout);
        return result;
    }
    return usage();
}
