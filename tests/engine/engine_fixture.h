#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/synth_engine.h"

// MIDI words as the shell hands them over: status, then the two data bytes.
inline uint32_t midiMessage(uint32_t status, uint32_t first, uint32_t second = 0) {
    return status | first << 8 | second << 16;
}
inline uint32_t noteOnMessage(uint32_t note, uint32_t velocity = 100) { return midiMessage(0x90, note, velocity); }
inline uint32_t noteOffMessage(uint32_t note) { return midiMessage(0x80, note, 64); }

class EngineTest : public ::testing::Test {
protected:
    SynthEngine& engine() { return *ownedEngine; }
    Voice& voice(int v) { return ownedEngine->voice(v); }

    void setNotelogic(int step) { ownedEngine->setParameterValue(param::kNotelogic, step, 0); }

    // The voice the key was last given to, or -1.
    int voiceOf(int note) const { return ownedEngine->notes().noteToVoice[note] - 1; }

    void render(int32_t frames) {
        auto left = std::make_unique<float[]>(frames), right = std::make_unique<float[]>(frames);
        ownedEngine->renderBlock(left.get(), right.get(), frames);
    }

    std::unique_ptr<SynthEngine> ownedEngine = std::make_unique<SynthEngine>();
};
