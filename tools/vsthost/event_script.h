#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line of an event file, at an absolute frame of the render:
//   FRAME STATUS DATA1 DATA2      a MIDI message (numbers decimal or 0x hexadecimal)
//   FRAME param INDEX VALUE       a host parameter change, made before the block holding FRAME
//   FRAME program N               a host program change, likewise
// Blank lines and text after '#' are ignored.
struct ScriptEvent {
    enum class Kind { midi, parameter, program };
    Kind kind;
    int64_t frame;
    uint8_t midi[3];
    int32_t index;
    float value;
    int32_t line;  // in the file, for sending a block's events in file order
};

// Reads the file, events in ascending frame order (file order within a frame). False with a message
// naming the line when it cannot be read.
bool readEventScript(const std::string& path, std::vector<ScriptEvent>& events, std::string& error);
