#pragma once

#include <cstdint>

class MidiEventQueue;
class SynthEngine;

// Renders frames into left and right (adding to them) in pieces between the queued events' frames,
// giving each event to the engine at its frame. An empty block keeps its events for the next one.
void renderBetweenEvents(SynthEngine& engine, MidiEventQueue& queue, float* left, float* right, int32_t frames);
