#pragma once

#include "formats/vst3/abi.h"

class PluginInstance;

// One process call: notes from the event list and the MIDI controls' changes are queued as MIDI at
// their sample offsets; the block is rendered in pieces split at the program's and the instance
// parameters' changes, so that each lands on its offset too, a program change before the parameter
// changes at its offset. Without stereo 32-bit output everything takes effect at once.
void renderTimedBlock(PluginInstance& instance, vst3::ProcessData& data);
