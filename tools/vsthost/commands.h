#pragma once

#include <string>
#include <vector>

#include "arguments.h"
#include "plugin_library.h"

// Options every command takes: --host-version V (the answer to audioMasterVersion), --entry NAME
// (the export to call), --thread (run on a thread of the host's own making).
extern const std::vector<std::string> kCommonOptions;

struct ScriptEvent;

// Loads the plug-in at path, or when it is empty the one named by the first positional word. Prints
// why and returns false when there is no library, no entry point or a null record from it.
bool openPlugin(const Arguments& args, PluginLibrary& plugin, const std::string& path = "");
// Reads the --events script, if given; prints the problem and returns false when it cannot.
bool readScriptOption(const Arguments& args, std::vector<ScriptEvent>& script);
// Checks the command's options; prints the problem and returns false when one is unknown.
bool checkOptions(const Arguments& args, std::vector<std::string> known);

// Asks for a text through the dispatcher and shows it quoted, or "<unterminated>".
std::string askText(PluginLibrary& plugin, int32_t opcode, int32_t index, intptr_t value = 0);

int infoCommand(const Arguments& args);
int displaysCommand(const Arguments& args);
int renderCommand(const Arguments& args);
int benchCommand(const Arguments& args);
int editCommand(const Arguments& args);
