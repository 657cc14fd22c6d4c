#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "voice_fixture.h"

namespace {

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
uint64_t renderHash(const RenderCase& c)
{
    auto patch = kSquarePatch;
    for (const auto& [index, value] : c.changes)
        patch[index] = value;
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
        if (i == kHeldFrames / 2)
            applyVoiceParameter(f.voice, f.tables, 0, 128, true);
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
     {{15, 1}, {21, 2}, {10, 1}, {32, 0}, {33, 128}, {34, 1}, {38, 200}, {39, 1}, {41, 1}, {42, 160}, {43, 0},
      {44, 200}, {45, 3}, {13, 3}, {14, 140}, {19, 3}, {20, 160}, {5, 2}, {6, 200}, {58, 120}, {65, 90}},
     60, 0x9DA72790C1848A1},
    {"ring modulation", {{15, 1}, {21, 2}, {31, 128}, {32, 1}, {25, 40}}, 57, 0x17893BB95AFD9D25},
    {"ring modulation, B level 0", {{15, 3}, {21, 4}, {31, 0}, {32, 1}}, 57, 0x78F7608E8E8186B1},
    {"sync B->A", {{10, 2}, {15, 2}, {21, 1}, {24, 35}, {26, 1}, {27, 200}}, 50, 0x830AA731D55659D1},
    {"sync A->B", {{10, 1}, {15, 1}, {21, 3}, {24, 38}}, 50, 0x75D2CB67CB6F9AF9},
    {"sync from staircase", {{10, 2}, {15, 4}, {21, 5}, {23, 0}}, 50, 0x4FBB3177FBDC45F5},
    {"A pulse", {{15, 1}, {16, 40}, {17, 1}, {18, 200}}, 64, 0xCD892CF7EE6D83D9},
    {"A ramp", {{15, 2}}, 64, 0xE89C0CBC9E34191D},
    {"A triangle", {{15, 3}}, 64, 0x9E9D46D79EE8A361},
    {"A sine", {{15, 4}}, 64, 0x31BC6A03ED6FAEA9},
    {"A staircase", {{15, 5}}, 64, 0x6F33ECD729FCA9},
    {"B pulse, no key tracking", {{15, 0}, {21, 1}, {22, 200}, {23, 0}}, 64, 0x37F95BDFB8BCF089},
    {"B ramp with A pulse", {{21, 2}, {25, 20}}, 64, 0xC73B223638A0C129},
    {"B triangle", {{15, 0}, {21, 3}}, 64, 0x830CC51093703F9D},
    {"B sine", {{15, 0}, {21, 4}}, 64, 0xF361ED7B4D8F4C1},
    {"B staircase", {{15, 0}, {21, 5}}, 64, 0x466D39B93B8CC7AD},
    {"noise only", {{15, 0}, {21, 0}, {33, 200}}, 60, 0x45AD9A0DC1579185},
    {"frozen above 0.4 cycles", {{9, 4}, {15, 2}, {21, 1}}, 124, 0xCA662ABE6CEF6725},
    {"low pass", {{34, 1}, {37, 90}, {38, 230}, {40, 255}}, 48, 0xFD47262EADE1E4B9},
    {"high pass", {{34, 2}, {37, 120}, {38, 100}}, 48, 0xBFC0E0A12E5580B1},
    {"band pass", {{34, 3}, {37, 150}, {38, 250}, {41, 2}, {42, 220}}, 48, 0x665E8B6780427DC5},
    {"notch", {{34, 4}, {36, 7}, {37, 100}}, 48, 0x9ACE1B3315C8E915},
    {"parabolic shaper, low", {{44, 255}, {43, 0}, {45, 1}, {46, 150}}, 55, 0xDE28A15C75B647F5},
    {"exponential shaper, high", {{44, 180}, {43, 1}, {45, 2}, {46, 100}}, 55, 0xF0766CF7054A5C19},
    {"positive shaper, band", {{44, 200}, {43, 2}, {45, 3}, {46, 160}, {47, 230}}, 55, 0x1F7C595C4C900E7D},
    {"absolute shaper", {{44, 120}, {43, 3}}, 55, 0x73148359FCC38F9D},
    {"glide and key glide", {{7, 1}, {8, 100}, {34, 1}, {36, 6}, {9, 3}}, 72, 0xE9F4BB3AEC05B591},
    {"pitch and width modulation", {{11, 2}, {12, 40}, {13, 1}, {14, 20}, {19, 2}, {20, 60}, {60, 2}, {67, 1}}, 60, 0x65BA1139D098C105},
    {"gate amplitude with tremolo", {{1, 0}, {2, 1}, {3, 30}, {62, 0}}, 60, 0xA926CDE2EBF7BF19},
    {"pan position and modulation", {{4, 30}, {5, 1}, {6, 90}, {60, 5}, {61, 1}}, 60, 0x5F13E14FEC63328A},
    {"fixed pan, envelope B amplitude", {{1, 2}, {4, 0}, {53, 10}, {55, 100}}, 60, 0xD4F7D525D67715F3},
};

TEST(RenderRegression, OutputsMatchTheRecordedRender)
{
    for (const RenderCase& c : kCases) {
        const uint64_t hash = renderHash(c);
        EXPECT_EQ(hash, c.hash) << c.name << ": 0x" << std::hex << hash;
    }
}

} // namespace
