#include "dsp/control_lanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>

namespace {

using namespace routing;

constexpr int kFrames = 8;

// Every routing of a few random voices, with depths and source values at their edges and in between: each
// lane form against its frame-by-frame form, frame by frame.
struct Case {
    Voice voice;
    int32_t envelopeA[kFrames], envelopeB[kFrames], modulatorA[kFrames], modulatorB[kFrames];
    int16_t noise[kFrames];
    int32_t keyedCutoff;

    control_lanes::SourceRows rows() const { return {envelopeA, envelopeB, modulatorA, modulatorB}; }
    SourceValues at(int i) const { return {envelopeA[i], envelopeB[i], modulatorA[i], modulatorB[i]}; }
};

int32_t edgeOrRandom(std::mt19937& random) {
    const int32_t edges[] = {INT32_MIN, -0x7FFF, -1, 0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x3FFFFFFF, INT32_MAX};
    return random() % 3 == 0 ? edges[random() % std::size(edges)] : static_cast<int32_t>(random());
}

// The k-th case: random routings, so each destination's bits of each source come in every combination.
void fillCase(Case& c, int k, std::mt19937& random) {
    Voice& v = c.voice;
    v.routing = static_cast<uint32_t>(random()) & 0x0FFF0FFF;
    if (k == 0) v.routing = 0;
    for (int32_t* field : {&v.pitchEnvDepth, &v.pitchModDepth, &v.detuneEnvDepth, &v.detuneModDepth, &v.pulseWidthA,
                           &v.widthEnvDepth, &v.widthModDepth, &v.cutoffEnvDepth, &v.cutoffModDepth, &v.masterGain,
                           &v.outputLevel, &v.ampModDepth, &v.panModDepth, &v.panPosition, &v.noiseLevel})
        *field = edgeOrRandom(random);
    c.keyedCutoff = edgeOrRandom(random);
    for (int i = 0; i < kFrames; ++i) {
        c.envelopeA[i] = edgeOrRandom(random), c.envelopeB[i] = edgeOrRandom(random);
        c.modulatorA[i] = edgeOrRandom(random), c.modulatorB[i] = edgeOrRandom(random);
        c.noise[i] = static_cast<int16_t>(edgeOrRandom(random));
    }
}

// The four lanes of x against scalar(i) for frames i..i+3.
template <typename Scalar>
void expectLanes(const char* name, int k, lanes::Lanes x, int32_t i, Scalar scalar) {
    alignas(16) int32_t got[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(got), x);
    for (int n = 0; n < 4; ++n) ASSERT_EQ(got[n], scalar(i + n)) << name << ", case " << k << ", frame " << i + n;
}

TEST(ControlLanes, EachLaneGivesTheFrameByFrameValue) {
    std::mt19937 random(11);
    auto storage = std::make_unique<Case>();
    for (int k = 0; k < 400; ++k) {
        fillCase(*storage, k, random);
        const Case& c = *storage;
        const Voice& v = c.voice;
        const uint32_t r = v.routing;
        for (int32_t i = 0; i + 4 <= kFrames; i += 4) {
            expectLanes("noise", k, control_lanes::noiseSignal(v, c.noise + i), i,
                        [&](int j) { return voice_render::noiseSignal(v, c.noise[j]); });
            for (const Destination d : {kPitch, kDetuneB}) {
                const int32_t envelopeDepth = d == kPitch ? v.pitchEnvDepth : v.detuneEnvDepth;
                const int32_t modulatorDepth = d == kPitch ? v.pitchModDepth : v.detuneModDepth;
                const voice_render::Reach reach = voice_render::reachOf(r, d);
                expectLanes("pitch offset", k,
                            control_lanes::pitchOffset(r, d, envelopeDepth, modulatorDepth, c.rows(), i, reach), i,
                            [&](int j) {
                                return voice_render::pitchOffset(r, d, envelopeDepth, modulatorDepth, c.at(j), reach);
                            });
            }
            const voice_render::Reach width = voice_render::reachOf(r, kWidthA);
            float widths[4];
            control_lanes::storePulseWidth(widths, control_lanes::pulseWidthOfA(v, c.rows(), i, width));
            for (int n = 0; n < 4; ++n) {
                const float expected = voice_render::pulseWidthOfA<false>(v, c.at(i + n), width);
                ASSERT_EQ(std::memcmp(&widths[n], &expected, sizeof expected), 0) << "width, case " << k;
            }
            const voice_render::Reach cutoff = voice_render::reachOf(r, kCutoff);
            const lanes::Lanes modulation = control_lanes::cutoffModulation(v, c.rows(), i, cutoff);
            expectLanes("cutoff modulation", k, modulation, i,
                        [&](int j) { return cutoffModulation(v, c.at(j), cutoff); });
            const int32_t keyed = c.keyedCutoff;
            expectLanes("cutoff index", k, control_lanes::cutoffTableIndex(lanes::add(lanes::splat(keyed), modulation)),
                        i, [&](int j) { return cutoffTableIndex(keyed + cutoffModulation(v, c.at(j), cutoff)); });
            expectLanes("amplitude", k, control_lanes::amplitudeAt(v, c.rows(), i), i, [&](int j) {
                return voice_render::amplitudeAt(v, voice_render::amplitudeEnvelopeLevel(v, c.at(j)), c.at(j));
            });
            expectLanes("pan", k, control_lanes::panPositionOf(v, c.rows(), i), i,
                        [&](int j) { return voice_render::panPositionOf(v, c.at(j)); });
        }
    }
}

}  // namespace
