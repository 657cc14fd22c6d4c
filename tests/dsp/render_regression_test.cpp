#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "support/stage_hashes.h"
#include "voice_fixture.h"

namespace {

using namespace param;

using PatchChanges = std::vector<std::pair<int, int>>;

struct RenderCase {
    const char* name;
    PatchChanges changes;
    float note;
    uint64_t hash;
    uint64_t stages[StageHashes::kStages];
};

constexpr int kHeldFrames = 3000;
constexpr int kReleasedFrames = 1000;

// FNV-1a over the left and right values of every frame: held, with a smoothed change, then released. The
// voice's stages are hashed after every frame.
uint64_t renderHash(const RenderCase& c, StageHashes& stages) {
    auto patch = kSquarePatch;
    for (const auto& [index, value] : c.changes) patch[index] = value;
    VoiceFixture f(patch);
    f.strike(c.note);
    RenderHash hash;
    for (int i = 0; i < kHeldFrames + kReleasedFrames; ++i) {
        if (i == kHeldFrames / 2) applyVoiceParameter(f.voice, f.tables, kAmpOutput, 128, true);
        if (i == kHeldFrames) {
            f.voice.gate = 0;
            f.voice.envA.startRelease();
            f.voice.envB.startRelease();
        }
        const auto out = f.frame();
        hash.add(out[0]);
        hash.add(out[1]);
        stages.add(f.voice);
    }
    return hash.value;
}

// Outputs recorded from the straightforward extended-precision render; any change to them changes the sound. The
// stages' hashes, which only a failing render reports, from the render as it stood when they were added.
const RenderCase kCases[] = {
    {"built-in", {}, 60, 0x7727B0111C8CB9C9, {0xF2129E63EECB6FC5, 0x8DEE63052E6694EA, 0xB7B725B914373325}},
    {"heavy",
     {{kOscAWaveform, 1},
      {kOscBWaveform, 2},
      {kOscSyncMode, 1},
      {kMixerRingmod, 0},
      {kMixerNoise, 128},
      {kFilterMode, 1},
      {kFilterResonance, 200},
      {kFilterEnvelopeSelect, 1},
      {kFilterModulatorSelect, 1},
      {kFilterModulatorDepth, 160},
      {kShaperMode, 0},
      {kShaperDepth, 200},
      {kShaperFilter, 3},
      {kPitchModulatorSelect, 3},
      {kPitchModulatorDepth, 140},
      {kWidthModulatorSelect, 3},
      {kWidthModulatorDepth, 160},
      {kPanModulatorSelect, 2},
      {kPanModulatorDepth, 200},
      {kModASpeed, 120},
      {kModBSpeed, 90}},
     60,
     0x9DA72790C1848A1,
     {0xA7A34747F7F9D68D, 0x7E144532D0A7844D, 0x2C7AA6E51574BBDE}},
    {"ring modulation",
     {{kOscAWaveform, 1}, {kOscBWaveform, 2}, {kMixerOscB, 128}, {kMixerRingmod, 1}, {kOscBFineTune, 40}},
     57,
     0x17893BB95AFD9D25,
     {0xF2129E63EECB6FC5, 0xAE504536C8080F6F, 0xB7B725B914373325}},
    {"ring modulation, B level 0",
     {{kOscAWaveform, 3}, {kOscBWaveform, 4}, {kMixerOscB, 0}, {kMixerRingmod, 1}},
     57,
     0x78F7608E8E8186B1,
     {0xF2129E63EECB6FC5, 0xC23F24E75532D1E9, 0xB7B725B914373325}},
    {"sync B->A",
     {{kOscSyncMode, 2},
      {kOscAWaveform, 2},
      {kOscBWaveform, 1},
      {kOscBCoarseTune, 35},
      {kDetuneEnvelopeSelect, 1},
      {kDetuneEnvelopeDepth, 200}},
     50,
     0x830AA731D55659D1,
     {0xF2129E63EECB6FC5, 0xEB666F8333F2EAA1, 0xB7B725B914373325}},
    {"sync A->B",
     {{kOscSyncMode, 1}, {kOscAWaveform, 1}, {kOscBWaveform, 3}, {kOscBCoarseTune, 38}},
     50,
     0x75D2CB67CB6F9AF9,
     {0xF2129E63EECB6FC5, 0x335B404E7B408190, 0xB7B725B914373325}},
    {"sync from staircase",
     {{kOscSyncMode, 2}, {kOscAWaveform, 4}, {kOscBWaveform, 5}, {kOscBKeytrack, 0}},
     50,
     0x4FBB3177FBDC45F5,
     {0xF2129E63EECB6FC5, 0x4A0F732A7D0D55B8, 0xB7B725B914373325}},
    {"A pulse",
     {{kOscAWaveform, 1}, {kOscAPulseWidth, 40}, {kWidthEnvelopeSelect, 1}, {kWidthEnvelopeDepth, 200}},
     64,
     0xCD892CF7EE6D83D9,
     {0xF2129E63EECB6FC5, 0x31DF164923D2D423, 0xB7B725B914373325}},
    {"A ramp",
     {{kOscAWaveform, 2}},
     64,
     0xE89C0CBC9E34191D,
     {0xF2129E63EECB6FC5, 0xD1062732E0044D74, 0xB7B725B914373325}},
    {"A triangle",
     {{kOscAWaveform, 3}},
     64,
     0x9E9D46D79EE8A361,
     {0xF2129E63EECB6FC5, 0x7C6B607A3260589C, 0xB7B725B914373325}},
    {"A sine",
     {{kOscAWaveform, 4}},
     64,
     0x31BC6A03ED6FAEA9,
     {0xF2129E63EECB6FC5, 0x7C6B607A3260589C, 0xB7B725B914373325}},
    {"A staircase",
     {{kOscAWaveform, 5}},
     64,
     0x6F33ECD729FCA9,
     {0xF2129E63EECB6FC5, 0x2307C3F7061D122B, 0xB7B725B914373325}},
    {"B pulse, no key tracking",
     {{kOscAWaveform, 0}, {kOscBWaveform, 1}, {kOscBPulseWidth, 200}, {kOscBKeytrack, 0}},
     64,
     0x37F95BDFB8BCF089,
     {0xF2129E63EECB6FC5, 0xA36E6F0CA7852A6B, 0xB7B725B914373325}},
    {"B ramp with A pulse",
     {{kOscBWaveform, 2}, {kOscBFineTune, 20}},
     64,
     0xC73B223638A0C129,
     {0xF2129E63EECB6FC5, 0xC361D97FB6284CBF, 0xB7B725B914373325}},
    {"B triangle",
     {{kOscAWaveform, 0}, {kOscBWaveform, 3}},
     64,
     0x830CC51093703F9D,
     {0xF2129E63EECB6FC5, 0x37584D06BE145912, 0xB7B725B914373325}},
    {"B sine",
     {{kOscAWaveform, 0}, {kOscBWaveform, 4}},
     64,
     0xF361ED7B4D8F4C1,
     {0xF2129E63EECB6FC5, 0x37584D06BE145912, 0xB7B725B914373325}},
    {"B staircase",
     {{kOscAWaveform, 0}, {kOscBWaveform, 5}},
     64,
     0x466D39B93B8CC7AD,
     {0xF2129E63EECB6FC5, 0x9F78ABA2C9542775, 0xB7B725B914373325}},
    {"noise only",
     {{kOscAWaveform, 0}, {kOscBWaveform, 0}, {kMixerNoise, 200}},
     60,
     0x45AD9A0DC1579185,
     {0xF2129E63EECB6FC5, 0xD7525DB5F0011AE5, 0xB7B725B914373325}},
    {"frozen above 0.4 cycles",
     {{kRange, 4}, {kOscAWaveform, 2}, {kOscBWaveform, 1}},
     124,
     0xCA662ABE6CEF6725,
     {0xF2129E63EECB6FC5, 0xDDEB7C232AD6FCA5, 0xB7B725B914373325}},
    {"low pass",
     {{kFilterMode, 1}, {kFilterFrequency, 90}, {kFilterResonance, 230}, {kFilterEnvelopeDepth, 255}},
     48,
     0xFD47262EADE1E4B9,
     {0xF2129E63EECB6FC5, 0x20A6DC2AA67CC07B, 0x31C2C9397CFE4E9A}},
    {"high pass",
     {{kFilterMode, 2}, {kFilterFrequency, 120}, {kFilterResonance, 100}},
     48,
     0xBFC0E0A12E5580B1,
     {0xF2129E63EECB6FC5, 0x20A6DC2AA67CC07B, 0xBBA09E16D0D2698F}},
    {"band pass",
     {{kFilterMode, 3},
      {kFilterFrequency, 150},
      {kFilterResonance, 250},
      {kFilterModulatorSelect, 2},
      {kFilterModulatorDepth, 220}},
     48,
     0x665E8B6780427DC5,
     {0xF2129E63EECB6FC5, 0x20A6DC2AA67CC07B, 0xDE1171E4CC96E2E7}},
    {"notch",
     {{kFilterMode, 4}, {kFilterKeytrack, 7}, {kFilterFrequency, 100}},
     48,
     0x9ACE1B3315C8E915,
     {0xF2129E63EECB6FC5, 0x20A6DC2AA67CC07B, 0x37AF45A4E48BF2E5}},
    {"parabolic shaper, low",
     {{kShaperDepth, 255}, {kShaperMode, 0}, {kShaperFilter, 1}, {kShaperFrequency, 150}},
     55,
     0xDE28A15C75B647F5,
     {0xF2129E63EECB6FC5, 0xAC1353F14EFD880B, 0x62256B279A0E5ADE}},
    {"exponential shaper, high",
     {{kShaperDepth, 180}, {kShaperMode, 1}, {kShaperFilter, 2}, {kShaperFrequency, 100}},
     55,
     0xF0766CF7054A5C19,
     {0xF2129E63EECB6FC5, 0xAC1353F14EFD880B, 0x09B3585447C4119E}},
    {"positive shaper, band",
     {{kShaperDepth, 200}, {kShaperMode, 2}, {kShaperFilter, 3}, {kShaperFrequency, 160}, {kShaperResonance, 230}},
     55,
     0x1F7C595C4C900E7D,
     {0xF2129E63EECB6FC5, 0xAC1353F14EFD880B, 0x597D2AF4D5612FDC}},
    {"absolute shaper",
     {{kShaperDepth, 120}, {kShaperMode, 3}},
     55,
     0x73148359FCC38F9D,
     {0xF2129E63EECB6FC5, 0xAC1353F14EFD880B, 0xD1B21476EB28748F}},
    {"glide and key glide",
     {{kGlideSwitch, 1}, {kGlideRate, 100}, {kFilterMode, 1}, {kFilterKeytrack, 6}, {kRange, 3}},
     72,
     0xE9F4BB3AEC05B591,
     {0xF2129E63EECB6FC5, 0x994411CFBE3E8B21, 0xE07474D706A432AF}},
    {"pitch and width modulation",
     {{kPitchEnvelopeSelect, 2},
      {kPitchEnvelopeDepth, 40},
      {kPitchModulatorSelect, 1},
      {kPitchModulatorDepth, 20},
      {kWidthModulatorSelect, 2},
      {kWidthModulatorDepth, 60},
      {kModAShape, 2},
      {kModBShape, 1}},
     60,
     0x65BA1139D098C105,
     {0x2F8D60FE9A56324D, 0x71A38F9E246ABB05, 0xB7B725B914373325}},
    {"gate amplitude with tremolo",
     {{kAmpEnvelopeSelect, 0}, {kAmpModulatorSelect, 1}, {kAmpModulatorDepth, 30}, {kModAMode, 0}},
     60,
     0xA926CDE2EBF7BF19,
     {0xC1252971899CBC57, 0x8DEE63052E6694EA, 0xB7B725B914373325}},
    {"pan position and modulation",
     {{kPanOutput, 30}, {kPanModulatorSelect, 1}, {kPanModulatorDepth, 90}, {kModAShape, 5}, {kModAWidth, 1}},
     60,
     0x5F13E14FEC63328A,
     {0x52127446AA1B8C46, 0x8DEE63052E6694EA, 0xB7B725B914373325}},
    {"fixed pan, envelope B amplitude",
     {{kAmpEnvelopeSelect, 2}, {kPanOutput, 0}, {kEnvBAttack, 10}, {kEnvBSustain, 100}},
     60,
     0xD4F7D525D67715F3,
     {0xD09E0529C1945C75, 0x8DEE63052E6694EA, 0xB7B725B914373325}},
};

TEST(RenderRegression, OutputsMatchTheRecordedRender) {
    for (const RenderCase& c : kCases) {
        StageHashes stages;
        const uint64_t hash = renderHash(c, stages);
        EXPECT_EQ(hash, c.hash) << c.name << ": 0x" << std::hex << hash << stages.firstDifference(c.stages);
    }
}

}  // namespace
