#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "support/stage_hashes.h"

namespace {

using PatchChanges = std::vector<std::pair<int, int>>;

struct PhraseCase {
    const char* name;
    int voices;
    PatchChanges changes;
    uint64_t hash;
    uint64_t stages[StageHashes::kStages];
};

// FNV-1a over the bits of every left and right sample of a phrase: chords that overlap, releases, voices
// that fall silent and start again, rendered in blocks of changing size, some longer than the noise that
// voices side by side draw at once. The voices' stages are hashed after every block.
uint64_t phraseHash(const PhraseCase& c, StageHashes& stages) {
    auto engine = std::make_unique<SynthEngine>();
    engine->setParameterValue(param::kNotelogic, c.voices + 3, 0);
    engine->setParameterValue(param::kVolume, 200, 0);
    for (const auto& [index, value] : c.changes) engine->setParameterValue(index, value, 0);
    engine->selectProgram(0);
    RenderHash hash;
    std::vector<float> left(2500), right(2500);
    const int32_t blockSizes[] = {512, 37, 700, 1, 256, 129, 2500};
    for (int block = 0; block < 240; ++block) {
        if (block % 24 == 0)
            for (int n = 0; n < 5; ++n) engine->handleMidiMessage(noteOnMessage(36 + 7 * n + block / 24));
        if (block % 24 == 9)
            for (int n = 0; n < 5; ++n) engine->handleMidiMessage(noteOffMessage(36 + 7 * n + block / 24));
        if (block == 100) engine->setParameterValue(param::kFilterFrequency, 180, 0);
        // A modulator that nothing read until now starts to steer the pitch.
        if (block == 150) {
            engine->setParameterValue(param::kPitchModulatorSelect, 2, 0);
            engine->setParameterValue(param::kPitchModulatorDepth, 90, 0);
        }
        const int32_t frames = blockSizes[block % std::size(blockSizes)];
        std::fill(left.begin(), left.end(), 0.25f);
        std::fill(right.begin(), right.end(), -0.5f);
        engine->renderBlock(left.data(), right.data(), frames);
        for (int32_t i = 0; i < frames; ++i) {
            hash.add(left[i]);
            hash.add(right[i]);
        }
        for (int v = 0; v < engine->voiceCount(); ++v) stages.add(engine->voice(v));
    }
    return hash.value;
}

const PatchChanges kHeavyPatch = {{param::kOscAWaveform, 1},
                                  {param::kOscBWaveform, 2},
                                  {param::kOscSyncMode, 1},
                                  {param::kMixerRingmod, 0},
                                  {param::kMixerNoise, 128},
                                  {param::kFilterMode, 1},
                                  {param::kFilterResonance, 200},
                                  {param::kFilterEnvelopeSelect, 1},
                                  {param::kFilterModulatorSelect, 1},
                                  {param::kFilterModulatorDepth, 160},
                                  {param::kShaperMode, 0},
                                  {param::kShaperDepth, 200},
                                  {param::kShaperFilter, 3},
                                  {param::kPitchModulatorSelect, 3},
                                  {param::kPitchModulatorDepth, 140},
                                  {param::kWidthModulatorSelect, 3},
                                  {param::kWidthModulatorDepth, 160},
                                  {param::kPanModulatorSelect, 2},
                                  {param::kPanModulatorDepth, 200},
                                  {param::kModASpeed, 120},
                                  {param::kModBSpeed, 90}};

// Recorded from the voice-by-voice, frame-by-frame render; the stages' hashes, which only a failing render reports,
// from the render as it stood when they were added.
const PhraseCase kPhrases[] = {
    {"built-in", 8, {}, 0xBAFECB845AAE0617, {0x84AA78996AEEBB7B, 0xF7950FB71C9E53E9, 0x3FD4EBC4AB9CE325}},
    {"heavy, 5 voices",
     5,
     kHeavyPatch,
     0xCA0CB41CF47BE825,
     {0x7178B2E35A222834, 0xF41552B0CAFCFC45, 0x7208D1A6407CE735}},
    {"heavy", 8, kHeavyPatch, 0xC5CA3BD0D62403F8, {0x76FE7937E9CE95B0, 0x8F2B283207B09C91, 0xA73A1F80FB46B004}},
    // Both oscillators through the plain chain (no filter, shaping or routed pitch until the phrase adds them).
    {"triangle ring modulated by ramp",
     8,
     {{param::kOscAWaveform, 3}, {param::kOscBWaveform, 2}, {param::kMixerRingmod, 1}, {param::kMixerOscB, 200}},
     0x6124ECA7C2CFE31A,
     {0x84AA78996AEEBB7B, 0x66D9429F68F65A63, 0x3FD4EBC4AB9CE325}},
    {"ramp and detuned sine, 7 voices",
     7,
     {{param::kOscAWaveform, 2}, {param::kOscBWaveform, 4}, {param::kOscBFineTune, 140}, {param::kMixerOscB, 180}},
     0xCD798A05AFBE1B4A,
     {0x63D84DB1DCA9FA37, 0x692C734D9DD70D56, 0x10D850DF624D8B25}},
    // Staircase and Random modulators run free through the silences and then steer pitch and cutoff.
    {"stepped modulators across silences",
     8,
     {{param::kPitchModulatorSelect, 3},
      {param::kPitchModulatorDepth, 200},
      {param::kModAShape, 4},
      {param::kModBShape, 5},
      {param::kModASpeed, 200},
      {param::kModBSpeed, 255},
      {param::kFilterMode, 1},
      {param::kFilterModulatorSelect, 2},
      {param::kFilterModulatorDepth, 220},
      {param::kOscAWaveform, 5},
      {param::kOscBWaveform, 3},
      {param::kEnvARelease, 10}},
     0x25D1BEDC31EAD923,
     {0xE76883A93CA9BED9, 0x9C3C615CA34E6166, 0x5689E93437389B6E}},
};

TEST(EngineRenderRegression, PhrasesMatchTheRecordedRender) {
    for (const PhraseCase& c : kPhrases) {
        StageHashes stages;
        const uint64_t hash = phraseHash(c, stages);
        EXPECT_EQ(hash, c.hash) << c.name << ": 0x" << std::hex << hash << stages.firstDifference(c.stages);
    }
}

}  // namespace
