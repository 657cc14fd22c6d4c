#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "event_script.h"

// Reads a Standard MIDI File into script lines of its messages, placed at sampleRate's frames in the
// file's order; endFrame is where the file ends. False, with a message naming the file, when it cannot
// be read.
bool readMidiScript(const std::string& path, uint32_t sampleRate, std::vector<ScriptEvent>& script, int64_t& endFrame,
                    std::string& error);
