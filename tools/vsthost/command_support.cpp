/*
 * Holds the steps the commands share: checking options, opening the plug-in, reading the event
 * script and asking for texts. The checks print their own message, so a caller only has to return
 * its exit status.
 */
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "event_script.h"

const std::vector<std::string> kCommonOptions = {"host-version", "entry", "thread"};

bool openPlugin(const Arguments& args, PluginLibrary& plugin, const std::string& path) {
    // With an empty path there must be at least one positional word, since the first is taken
    // unchecked.
    if (!plugin.load(path.empty() ? args.positional()[0] : path, args.text("entry", ""))) {
        std::fprintf(stderr, "%s\n", plugin.error().c_str());
        return false;
    }
    if (plugin.effect() == nullptr) {
        std::printf("effect: null\n");
        return false;
    }
    return true;
}

bool readScriptOption(const Arguments& args, std::vector<ScriptEvent>& script) {
    std::string error;
    // Without --events this succeeds at once and leaves script as it was.
    if (!args.has("events") || readEventScript(args.text("events", ""), script, error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

bool checkOptions(const Arguments& args, std::vector<std::string> known) {
    known.insert(known.end(), kCommonOptions.begin(), kCommonOptions.end());
    const std::string unknown = args.unknown(known);
    if (unknown.empty()) return true;
    std::fprintf(stderr, "unknown option --%s\n", unknown.c_str());
    return false;
}

std::string askText(PluginLibrary& plugin, int32_t opcode, int32_t index, intptr_t value) {
    // Filled first, so that a text written without its terminator shows.
    char buffer[256];
    std::memset(buffer, 0x5A, sizeof buffer);
    plugin.dispatch(opcode, index, value, buffer);
    // The terminator must be found before the buffer is made into a string, which would otherwise
    // read past its end.
    if (std::memchr(buffer, 0, sizeof buffer) == nullptr) return "<unterminated>";
    return "\"" + std::string(buffer) + "\"";
}
