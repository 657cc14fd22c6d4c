#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "voice_fixture.h"

namespace {

using namespace param;

using PatchChanges = std::vector<std::pair<int, int>>;

struct RenderCase {
    const char* name;
    PatchChanges changes;
    float note;
    uint64_t hash;
};

constexpr int kHeldFrames = 3000;
constexpr int kReleasedFrames = 1000;

// FNV-1a over the left and right values of every frame: held, with a smoothed change, then released.
uint64_t renderHash(const RenderCase& c) {
    auto patch = kSquarePatch;
    for (const auto& [index, value] : c.changes) patch[index] = value;
    VoiceFixture f(patch);
    f.strike(c.note);
    uint64_t hash = 0xCBF29CE484222325u;
    auto add = [&hash](int32_t x) {
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * byte));
            hash *= 0x100000001B3u;
        }
    };
    for (int i = 0; i < kHeldFrames + kReleasedFrames; ++i) {
        if (i == kHeldFrames / 2) applyVoiceParameter(f.voice, f.tables, kAmpOutput, 128, true);
        if (i == kHeldFrames) {
            f.voice.gate = 0;
            f.voice.envA.startRelease();
            f.voice.envB.startRelease();
        }
        const auto out = f.frame();
        add(out[0]);
        add(out[1]);
    }
    return hash;
}

// Outputs recorded from the straightforward extended-precision render; any change to them changes the sound.
const RenderCase kCases[] = {
    {"built-in", {}, 60, 0x7727B0111C8CB9C9},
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
     0x9DA72790C1848A1},
    {"ring modulation",
     {{kOscAWaveform, 1}, {kOscBWaveform, 2}, {kMixerOscB, 128}, {kMixerRingmod, 1}, {kOscBFineTune, 40}},
     57,
     0x17893BB95AFD9D25},
    {"ring modulation, B level 0",
     {{kOscAWaveform, 3}, {kOscBWaveform, 4}, {kMixerOscB, 0}, {kMixerRingmod, 1}},
     57,
     0x78F7608E8E8186B1},
    {"sync B->A",
     {{kOscSyncMode, 2},
      {kOscAWaveform, 2},
      {kOscBWaveform, 1},
      {kOscBCoarseTune, 35},
      {kDetuneEnvelopeSelect, 1},
      {kDetuneEnvelopeDepth, 200}},
     50,
     0x830AA731D55659D1},
    {"sync A->B",
     {{kOscSyncMode, 1}, {kOscAWaveform, 1}, {kOscBWaveform, 3}, {kOscBCoarseTune, 38}},
     50,
     0x75D2CB67CB6F9AF9},
    {"sync from staircase",
     {{kOscSyncMode, 2}, {kOscAWaveform, 4}, {kOscBWaveform, 5}, {kOscBKeytrack, 0}},
     50,
     0x4FBB3177FBDC45F5},
    {"A pulse",
     {{kOscAWaveform, 1}, {kOscAPulseWidth, 40}, {kWidthEnvelopeSelect, 1}, {kWidthEnvelopeDepth, 200}},
     64,
     0xCD892CF7EE6D83D9},
    {"A ramp", {{kOscAWaveform, 2}}, 64, 0xE89C0CBC9E34191D},
    {"A triangle", {{kOscAWaveform, 3}}, 64, 0x9E9D46D79EE8A361},
    {"A sine", {{kOscAWaveform, 4}}, 64, 0x31BC6A03ED6FAEA9},
    {"A staircase", {{kOscAWaveform, 5}}, 64, 0x6F33ECD729FCA9},
    {"B pulse, no key tracking",
     {{kOscAWaveform, 0}, {kOscBWaveform, 1}, {kOscBPulseWidth, 200}, {kOscBKeytrack, 0}},
     64,
     0x37F95BDFB8BCF089},
    {"B ramp with A pulse", {{kOscBWaveform, 2}, {kOscBFineTune, 20}}, 64, 0xC73B223638A0C129},
    {"B triangle", {{kOscAWaveform, 0}, {kOscBWaveform, 3}}, 64, 0x830CC51093703F9D},
    {"B sine", {{kOscAWaveform, 0}, {kOscBWaveform, 4}}, 64, 0xF361ED7B4D8F4C1},
    {"B staircase", {{kOscAWaveform, 0}, {kOscBWaveform, 5}}, 64, 0x466D39B93B8CC7AD},
    {"noise only", {{kOscAWaveform, 0}, {kOscBWaveform, 0}, {kMixerNoise, 200}}, 60, 0x45AD9A0DC1579185},
    {"frozen above 0.4 cycles", {{kRange, 4}, {kOscAWaveform, 2}, {kOscBWaveform, 1}}, 124, 0xCA662ABE6CEF6725},
    {"low pass",
     {{kFilterMode, 1}, {kFilterFrequency, 90}, {kFilterResonance, 230}, {kFilterEnvelopeDepth, 255}},
     48,
     0xFD47262EADE1E4B9},
    {"high pass", {{kFilterMode, 2}, {kFilterFrequency, 120}, {kFilterResonance, 100}}, 48, 0xBFC0E0A12E5580B1},
    {"band pass",
     {{kFilterMode, 3},
      {kFilterFrequency, 150},
      {kFilterResonance, 250},
      {kFilterModulatorSelect, 2},
      {kFilterModulatorDepth, 220}},
     48,
     0x665E8B6780427DC5},
    {"notch", {{kFilterMode, 4}, {kFilterKeytrack, 7}, {kFilterFrequency, 100}}, 48, 0x9ACE1B3315C8E915},
    {"parabolic shaper, low",
     {{kShaperDepth, 255}, {kShaperMode, 0}, {kShaperFilter, 1}, {kShaperFrequency, 150}},
     55,
     0xDE28A15C75B647F5},
    {"exponential shaper, high",
     {{kShaperDepth, 180}, {kShaperMode, 1}, {kShaperFilter, 2}, {kShaperFrequency, 100}},
     55,
     0xF0766CF7054A5C19},
    {"positive shaper, band",
     {{kShaperDepth, 200}, {kShaperMode, 2}, {kShaperFilter, 3}, {kShaperFrequency, 160}, {kShaperResonance, 230}},
     55,
     0x1F7C595C4C900E7D},
    {"absolute shaper", {{kShaperDepth, 120}, {kShaperMode, 3}}, 55, 0x73148359FCC38F9D},
    {"glide and key glide",
     {{kGlideSwitch, 1}, {kGlideRate, 100}, {kFilterMode, 1}, {kFilterKeytrack, 6}, {kRange, 3}},
     72,
     0xE9F4BB3AEC05B591},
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
     0x65BA1139D098C105},
    {"gate amplitude with tremolo",
     {{kAmpEnvelopeSelect, 0}, {kAmpModulatorSelect, 1}, {kAmpModulatorDepth, 30}, {kModAMode, 0}},
     60,
     0xA926CDE2EBF7BF19},
    {"pan position and modulation",
     {{kPanOutput, 30}, {kPanModulatorSelect, 1}, {kPanModulatorDepth, 90}, {kModAShape, 5}, {kModAWidth, 1}},
     60,
     0x5F13E14FEC63328A},
    {"fixed pan, envelope B amplitude",
     {{kAmpEnvelopeSelect, 2}, {kPanOutput, 0}, {kEnvBAttack, 10}, {kEnvBSustain, 100}},
     60,
     0xD4F7D525D67715F3},
};

TEST(RenderRegression, OutputsMatchTheRecordedRender) {
    for (const RenderCase& c : kCases) {
        const uint64_t hash = renderHash(c);
        EXPECT_EQ(hash, c.hash) << c.name << ": 0x" << std::hex << hash;
    }
}

}  // namespace
