#include "dsp/full_chain_render.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <cstdint>
#include <memory>
#include <random>

namespace {

// The output stage of voices side by side against the frame-by-frame stages of copies of them.
struct OutputStageFixture {
    static constexpr int kVoices = 8;
    std::mt19937 random{11};
    std::unique_ptr<Voice[]> voices{new Voice[kVoices]}, reference{new Voice[kVoices]};
    full_chain::ControlFrames controls[kVoices];
    int32_t signal[kVoices][full_chain::kStretch];
    int32_t output[kVoices][full_chain::kStretch][2];

    int32_t wide() { return static_cast<int32_t>(random()); }
    int32_t nonNegative() { return static_cast<int32_t>(random() & 0x7FFFFFFF); }

    // Modes that voices share, as the voices of one program do.
    struct SharedModes {
        uint8_t filterMode;
        int32_t shaperMode;
        bool shaping, limiting;
    };
    SharedModes sharedModes() {
        // Now and then a filter alone, which takes a path of its own.
        const bool filterAlone = random() % 4 == 0;
        return {static_cast<uint8_t>(random() % 5), filterAlone ? 0 : static_cast<int32_t>(random() % 16),
                !filterAlone && random() % 4 != 0, random() % 2 != 0};
    }

    // Random state over the whole range of each field, so that every wrap and clamp is met; with shared modes,
    // the modes given and factors that the lanes take.
    void randomise(Voice& v, const SharedModes& modes) {
        randomise(v, true);
        v.filterMode = modes.filterMode;
        v.shaperMode = modes.shaperMode;
        v.shaperDepth = modes.shaping ? nonNegative() | 1 : 0;
        v.shaperLimit = modes.limiting ? wide() | 1 : 0;
    }
    void randomise(Voice& v, bool heavy) {
        v.filterHigh = wide(), v.filterBand = wide(), v.filterLow = wide() >> (random() % 8);
        v.resonance = heavy ? nonNegative() : wide();
        v.filterMode = static_cast<uint8_t>(heavy ? int{kFilterLow} : static_cast<int>(random() % 6));
        v.shaperHigh = wide(), v.shaperBand = wide(), v.shaperLow = wide() >> (random() % 8);
        v.shaperCoef = heavy ? nonNegative() >> (random() % 8) : wide();
        v.shaperResonance = heavy ? nonNegative() : wide();
        v.shaperDepth = heavy ? nonNegative() | 1 : (random() % 3 ? wide() : 0);
        v.shaperMode = heavy ? 12 : static_cast<int32_t>(random() % 16);
        v.shaperLimit = heavy ? wide() | 1 : (random() % 2 ? wide() : 0);
        v.shaperDc = wide() >> (random() % 8);
        const bool centre = random() % 2;
        v.panPosition = centre ? 0x8000 : static_cast<int32_t>(random() & 0xFFFF);
        v.routing = 0;
    }

    void fill(int n) {
        for (int i = 0; i < full_chain::kStretch; ++i) {
            signal[n][i] = wide() >> (random() % 8);
            controls[n].cutoffCoefficient[i] = random() % 8 ? nonNegative() >> (random() % 4) : wide();
            controls[n].amplitude[i] = wide();
            // Now and then a position at an edge of the gains.
            constexpr int32_t kEdges[] = {INT32_MIN, -1, 0, 1, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF, 0x10000, INT32_MAX};
            const uint32_t kind = random() % 8;
            controls[n].panPosition[i] = kind == 0   ? wide()
                                         : kind == 1 ? kEdges[random() % std::size(kEdges)]
                                                     : static_cast<int32_t>(random() & 0xFFFF);
        }
    }

    template <int kCount>
    void expectFrameByFrame(int32_t from, int32_t to, const char* what) {
        int32_t expected[kCount][full_chain::kStretch][2];
        for (int n = 0; n < kCount; ++n) {
            Voice& v = reference[n];
            const bool centre = voice_render::pansCentre(v);
            for (int32_t i = from; i < to; ++i) {
                int32_t s = signal[n][i];
                if (v.filterMode != kFilterNone) s = filterStep(v, s, controls[n].cutoffCoefficient[i]);
                if (v.shaperDepth != 0) s = voice_render::shape(v, s);
                if (v.shaperMode >> 2) s = shaperFilterStep(v, s);
                const int32_t y = mulQ31(s, controls[n].amplitude[i]);
                expected[n][i][0] = expected[n][i][1] = centre ? y : 0;
                if (!centre) voice_render::panAt(controls[n].panPosition[i], y, expected[n][i]);
            }
        }
        Voice* pointers[kCount];
        int32_t(*outputs[kCount])[2];
        for (int n = 0; n < kCount; ++n) pointers[n] = &voices[n], outputs[n] = output[n];
        full_chain::OutputControls views[kCount];
        for (int n = 0; n < kCount; ++n) views[n] = full_chain::OutputControls::of(controls[n]);
        full_chain::renderOutputs<kCount>(pointers, views, signal, outputs, from, to);
        for (int n = 0; n < kCount; ++n) {
            for (int32_t i = from; i < to; ++i)
                for (int side = 0; side < 2; ++side)
                    ASSERT_EQ(output[n][i][side], expected[n][i][side])
                        << what << ": voice " << n << " frame " << i << " side " << side;
            const Voice &got = voices[n], &want = reference[n];
            EXPECT_EQ(got.filterHigh, want.filterHigh) << what << ": voice " << n;
            EXPECT_EQ(got.filterBand, want.filterBand) << what << ": voice " << n;
            EXPECT_EQ(got.filterLow, want.filterLow) << what << ": voice " << n;
            EXPECT_EQ(got.shaperHigh, want.shaperHigh) << what << ": voice " << n;
            EXPECT_EQ(got.shaperBand, want.shaperBand) << what << ": voice " << n;
            EXPECT_EQ(got.shaperLow, want.shaperLow) << what << ": voice " << n;
            EXPECT_EQ(got.shaperDc, want.shaperDc) << what << ": voice " << n;
        }
    }

    // heavy: the low-pass, curve 0 and band-pass chain; shared: modes the voices share; else any chains.
    enum class Chains { heavy, shared, any };

    template <int kCount>
    void run(Chains chains, const char* what) {
        const struct { int32_t from, to; } ranges[] = {{0, full_chain::kStretch}, {3, 250}, {5, 6}, {7, 7}};
        for (const auto& range : ranges) {
            const SharedModes modes = sharedModes();
            for (int n = 0; n < kCount; ++n) {
                if (chains == Chains::shared) randomise(voices[n], modes);
                else randomise(voices[n], chains == Chains::heavy);
                copyStages(voices[n], reference[n]);
                fill(n);
            }
            expectFrameByFrame<kCount>(range.from, range.to, what);
        }
    }

    static void copyStages(const Voice& from, Voice& to) {
        to.filterHigh = from.filterHigh, to.filterBand = from.filterBand, to.filterLow = from.filterLow;
        to.resonance = from.resonance, to.filterMode = from.filterMode;
        to.shaperHigh = from.shaperHigh, to.shaperBand = from.shaperBand, to.shaperLow = from.shaperLow;
        to.shaperCoef = from.shaperCoef, to.shaperResonance = from.shaperResonance;
        to.shaperDepth = from.shaperDepth, to.shaperMode = from.shaperMode, to.shaperLimit = from.shaperLimit;
        to.shaperDc = from.shaperDc, to.panPosition = from.panPosition, to.routing = from.routing;
    }
};

TEST(FullChainOutputs, MatchTheFrameByFrameStages) {
    OutputStageFixture f;
    for (int round = 0; round < 40; ++round) {
        // Four voices that share their modes go through the lanes, or side by side for a filter alone; eight
        // through the eight lanes where the processor has them, else as two fours.
        using Chains = OutputStageFixture::Chains;
        f.run<8>(Chains::shared, "eight voices of shared modes");
        f.run<8>(Chains::any, "eight voices of any chains");
        f.run<4>(Chains::shared, "four voices of shared modes");
        f.run<2>(Chains::shared, "two voices of shared modes");
        f.run<4>(Chains::heavy, "four voices of the planned chain");
        f.run<2>(Chains::heavy, "two voices of the planned chain");
        f.run<4>(Chains::any, "four voices of any chains");
        f.run<1>(Chains::any, "one voice of any chain");
    }
}

TEST(FullChainOutputs, ANegativeResonanceLeavesTheLanes) {
    OutputStageFixture f;
    for (int n = 0; n < 4; ++n) {
        f.randomise(f.voices[n], true);
        f.fill(n);
    }
    f.voices[2].resonance = -f.voices[2].resonance - 1;
    for (int n = 0; n < 4; ++n) OutputStageFixture::copyStages(f.voices[n], f.reference[n]);
    f.expectFrameByFrame<4>(0, full_chain::kStretch, "a negative resonance");
}

}  // namespace
