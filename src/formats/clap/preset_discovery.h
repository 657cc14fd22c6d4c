#pragma once

#include "formats/clap/abi.h"

// The programs as presets inside the plug-in, for the hosts' preset browsers: one provider that lists
// the 128 programs of the default bank in bankFolder (the built-in programs without one) by number
// and name, each with its program number as the key that preset-load takes.
const clap_preset_discovery_factory* presetDiscoveryFactory(const char* bankFolder);

// The program a preset's load key names; false for a key of none.
bool presetProgram(const char* loadKey, int& program);
