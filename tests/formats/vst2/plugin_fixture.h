#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/vst2/synth_plugin.h"

// A host that answers like a real one and remembers which callback opcodes the plug-in used.
struct TestHost {
    static intptr_t callback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float);
    static std::vector<int32_t>& calls();
    static intptr_t& version();
};

std::unique_ptr<SynthPlugin> makePlugin();

// A MIDI event of the interface with the given frame and message bytes.
VstMidiEvent midiEvent(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2);

// Hands the events to processEvents in the order given.
void sendEvents(SynthPlugin& plugin, std::vector<VstMidiEvent> events);

// A stereo block of frames, both channels filled with fill.
struct StereoBlock {
    StereoBlock(int32_t frames, float fill) : left(static_cast<size_t>(frames), fill), right(left) {}
    float** outputs() {
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }
    std::vector<float> left;
    std::vector<float> right;
    float* pointers[2] = {};
};

// processReplacing over a fresh block of frames.
StereoBlock renderReplacing(SynthPlugin& plugin, int32_t frames);
// A block of no frames: the engine takes what the calls of other threads changed, as at the start of
// every block, and the calling thread becomes the audio thread.
void startBlock(SynthPlugin& plugin);
// Appends the frames of block to a stereo recording.
void append(StereoBlock& recording, const StereoBlock& block);
