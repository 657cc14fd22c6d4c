#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "dsp/filter.h"
#include "dsp/fixed_point_lanes.h"
#include "dsp/lane_value.h"
#include "dsp/voice_render.h"

namespace full_chain {

constexpr int32_t kStretch = 256;

// What a voice's signal stages take from its control stage, frame by frame.
struct ControlFrames {
    float incrementA[kStretch], pulseWidthA[kStretch], incrementB[kStretch], pulseWidthB[kStretch];
    // A pulse's width as it sounds; taken here, away from the oscillator's chain of dependencies.
    float squeezedWidthA[kStretch];
    int32_t noise[kStretch];
    int32_t cutoffCoefficient[kStretch];
    int32_t amplitude[kStretch];
    int32_t panPosition[kStretch];
};

// The rows of a voice's control frames that its output stage reads.
struct OutputControls {
    const int32_t* cutoffCoefficient;
    const int32_t* amplitude;
    const int32_t* panPosition;

    static OutputControls of(const ControlFrames& c) { return {c.cutoffCoefficient, c.amplitude, c.panPosition}; }
};

// The fields of a voice's filter, shaper and shaper filter, copied into locals for a stretch of frames so that
// the compiler need not assume that the output writes change them.
struct SignalStages {
    int32_t filterHigh, filterBand, filterLow, resonance;
    uint8_t filterMode;
    int32_t shaperHigh, shaperBand, shaperLow, shaperCoef, shaperResonance;
    int32_t shaperDepth, shaperMode, shaperLimit, shaperDc;

    void load(const Voice& v) {
        filterHigh = v.filterHigh, filterBand = v.filterBand, filterLow = v.filterLow, resonance = v.resonance;
        filterMode = v.filterMode;
        shaperHigh = v.shaperHigh, shaperBand = v.shaperBand, shaperLow = v.shaperLow, shaperCoef = v.shaperCoef;
        shaperResonance = v.shaperResonance, shaperDepth = v.shaperDepth, shaperMode = v.shaperMode;
        shaperLimit = v.shaperLimit, shaperDc = v.shaperDc;
    }
    void store(Voice& v) const {
        v.filterHigh = filterHigh, v.filterBand = filterBand, v.filterLow = filterLow;
        v.shaperHigh = shaperHigh, v.shaperBand = shaperBand, v.shaperLow = shaperLow, v.shaperDc = shaperDc;
    }
};

// Which stages a voice runs over a stretch and in which modes. A plan fixes every field, and so lets the frame
// loop drop the stage dispatch, or leaves them all to the voice (kAnyStage).
constexpr int kAnyStage = -1;
struct StagePlan {
    int filterMode;    // kFilterNone to kFilterNotch
    int shaperCurve;   // kShaperOff or the curve, bits 0-1 of shaperMode
    int shaperLimit;   // whether curve 0 limits its input
    int shaperFilter;  // bits 2-3 of shaperMode, 0 for none

    static constexpr int kShaperOff = 4;
    constexpr bool fixed() const { return filterMode != kAnyStage; }
    bool matches(const Voice& v) const {
        const int curve = v.shaperDepth != 0 ? v.shaperMode & 3 : kShaperOff;
        return v.filterMode == filterMode && curve == shaperCurve && (v.shaperLimit != 0) == (shaperLimit != 0) &&
               v.shaperMode >> 2 == shaperFilter;
    }
};
constexpr StagePlan kAnyStages{kAnyStage, kAnyStage, kAnyStage, kAnyStage};
// Low-pass, curve 0 with its limit, band-pass shaper filter.
constexpr StagePlan kLowShapedBand{kFilterLow, 0, 1, 3};

// The filter, shaper and shaper filter stages of frames from..to of kCount voices side by side, in place.
template <StagePlan kPlan, int kCount>
inline void renderSignalStages(Voice* const voices[kCount], const OutputControls* controls, int32_t (*signal)[kStretch],
                               int32_t from, int32_t to) {
    SignalStages stages[kCount];
    for (int n = 0; n < kCount; ++n) stages[n].load(*voices[n]);
    for (int32_t i = from; i < to; ++i) {
#pragma GCC unroll 4
        for (int n = 0; n < kCount; ++n) {
            SignalStages& st = stages[n];
            int32_t s = signal[n][i];
            if (kPlan.fixed()) {
                if (kPlan.filterMode != kFilterNone)
                    s = filterStep<kPlan.filterMode>(st, s, controls[n].cutoffCoefficient[i]);
                if (kPlan.shaperCurve != StagePlan::kShaperOff)
                    s = voice_render::shape<kPlan.shaperCurve, kPlan.shaperLimit>(st, s);
                if (kPlan.shaperFilter != 0) s = shaperFilterStep<kPlan.shaperFilter>(st, s);
            } else {
                if (st.filterMode != kFilterNone) s = filterStep(st, s, controls[n].cutoffCoefficient[i]);
                if (st.shaperDepth != 0) s = voice_render::shape(st, s);
                if (st.shaperMode >> 2) s = shaperFilterStep(st, s);
            }
            signal[n][i] = s;
        }
    }
    for (int n = 0; n < kCount; ++n) stages[n].store(*voices[n]);
}

// renderSignalStages for the filter alone, in each of its modes; indexed by the mode (kFilterNone runs nothing).
template <int kCount, std::size_t... kModes>
constexpr auto filterOnlyStages(std::index_sequence<kModes...>) {
    return std::array{&renderSignalStages<StagePlan{static_cast<int>(kModes), StagePlan::kShaperOff, 0, 0}, kCount>...};
}
template <int kCount>
inline constexpr auto kFilterOnlyStages = filterOnlyStages<kCount>(std::make_index_sequence<kFilterNotch + 1>());

// Four voices' filter, shaper and shaper filter fields in SSE2 lanes, for filterStep, shape and shaperFilterStep
// written over the value type; the voices share their stages' modes.
struct LaneStages {
    LaneValue filterHigh, filterBand, filterLow;
    NonNegativeLaneValue resonance;
    uint8_t filterMode;
    LaneValue shaperHigh, shaperBand, shaperLow;
    NonNegativeLaneValue shaperCoef, shaperResonance, shaperDepth;
    int32_t shaperMode;
    LaneValue shaperLimit, shaperDc;

    // The products by these factors take them as non-negative, and the modes are one for all four.
    static bool fits(Voice* const voices[4]) {
        const Voice& first = *voices[0];
        for (int n = 0; n < 4; ++n) {
            const Voice& v = *voices[n];
            if (v.resonance < 0 || v.shaperCoef < 0 || v.shaperResonance < 0 || v.shaperDepth < 0 ||
                v.filterMode != first.filterMode || v.shaperMode != first.shaperMode ||
                (v.shaperDepth != 0) != (first.shaperDepth != 0) || (v.shaperLimit != 0) != (first.shaperLimit != 0))
                return false;
        }
        return true;
    }
    void load(Voice* const voices[4]) {
        auto lanesOf = [&](int32_t Voice::*field) {
            return _mm_set_epi32(voices[3]->*field, voices[2]->*field, voices[1]->*field, voices[0]->*field);
        };
        filterHigh = {lanesOf(&Voice::filterHigh)}, filterBand = {lanesOf(&Voice::filterBand)};
        filterLow = {lanesOf(&Voice::filterLow)}, resonance = {lanesOf(&Voice::resonance)};
        filterMode = voices[0]->filterMode;
        shaperHigh = {lanesOf(&Voice::shaperHigh)}, shaperBand = {lanesOf(&Voice::shaperBand)};
        shaperLow = {lanesOf(&Voice::shaperLow)}, shaperCoef = {lanesOf(&Voice::shaperCoef)};
        shaperResonance = {lanesOf(&Voice::shaperResonance)}, shaperDepth = {lanesOf(&Voice::shaperDepth)};
        shaperMode = voices[0]->shaperMode;
        shaperLimit = {lanesOf(&Voice::shaperLimit)}, shaperDc = {lanesOf(&Voice::shaperDc)};
    }
    void store(Voice* const voices[4]) const {
        auto store = [&](int32_t Voice::*field, LaneValue x) {
            alignas(16) int32_t values[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(values), x.v);
            for (int n = 0; n < 4; ++n) voices[n]->*field = values[n];
        };
        store(&Voice::filterHigh, filterHigh), store(&Voice::filterBand, filterBand);
        store(&Voice::filterLow, filterLow), store(&Voice::shaperHigh, shaperHigh);
        store(&Voice::shaperBand, shaperBand), store(&Voice::shaperLow, shaperLow);
        store(&Voice::shaperDc, shaperDc);
    }
};

// Rows [from, to) of four voices' arrays as columns of lanes, and back.
inline void gatherLanes(const int32_t* const rows[4], lanes::Lanes* columns, int32_t from, int32_t to) {
    auto load = [](const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    int32_t i = from;
    for (; i + 4 <= to; i += 4) {
        columns[i] = load(rows[0] + i), columns[i + 1] = load(rows[1] + i);
        columns[i + 2] = load(rows[2] + i), columns[i + 3] = load(rows[3] + i);
        lanes::transpose(columns[i], columns[i + 1], columns[i + 2], columns[i + 3]);
    }
    for (; i < to; ++i) columns[i] = _mm_set_epi32(rows[3][i], rows[2][i], rows[1][i], rows[0][i]);
}
inline void scatterLanes(lanes::Lanes* columns, int32_t* const rows[4], int32_t from, int32_t to) {
    auto store = [](int32_t* p, lanes::Lanes x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); };
    int32_t i = from;
    for (; i + 4 <= to; i += 4) {
        lanes::transpose(columns[i], columns[i + 1], columns[i + 2], columns[i + 3]);
        store(rows[0] + i, columns[i]), store(rows[1] + i, columns[i + 1]);
        store(rows[2] + i, columns[i + 2]), store(rows[3] + i, columns[i + 3]);
    }
    for (; i < to; ++i) {
        alignas(16) int32_t values[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(values), columns[i]);
        for (int n = 0; n < 4; ++n) rows[n][i] = values[n];
    }
}

// The stages a lane render fixes at compile time: whether the filter runs, the shaper's curve (with 0 split
// by whether it limits), and whether the shaper filter runs. The filters' modes are read from the stages.
struct LanePlan {
    static constexpr int kLimitedParabolic = 5;
    static constexpr int kCurves = 6;  // 0 to 3, StagePlan::kShaperOff and kLimitedParabolic
    static constexpr int kNoStage = StagePlan::kShaperOff * 2;
    bool filter;
    int curve;
    bool shaperFilter;

    static constexpr LanePlan at(int index) {
        return {index / (2 * kCurves) != 0, index / 2 % kCurves, index % 2 != 0};
    }
    static int indexOf(const Voice& v) {
        int curve = v.shaperDepth != 0 ? v.shaperMode & 3 : StagePlan::kShaperOff;
        if (curve == 0 && v.shaperLimit != 0) curve = kLimitedParabolic;
        return ((v.filterMode != kFilterNone) * kCurves + curve) * 2 + (v.shaperMode >> 2 != 0);
    }
};
constexpr int kLanePlans = 2 * LanePlan::kCurves * 2;

// Whether the build has the eight AVX2 lanes and the processor too, and the voices share their stages' modes, with
// a stage to run. It runs before any AVX2 code may, so it lives with the code built for every processor.
bool fitEightLanes(Voice* const voices[8]);
// The filter, shaper, amplitude and pan stages of frames from..to of eight voices that fit the lanes
// (dsp/eight_lane_stages.cpp), with their LanePlan index and whether each pans centre. The filter, shaper and
// shaper filter take the lanes of the four-lane render, twice as many; amplitude and pan go voice by voice, eight
// frames at a time. Its object shares no inline function with the rest: the linker may keep any one copy of such
// a function, and that one must not be built for AVX2.
void renderEightOutputs(Voice* const voices[8], int plan, const bool centre[8], const OutputControls* controls,
                        int32_t (*signal)[kStretch], int32_t (*const output[8])[2], int32_t from, int32_t to);

// The stages of frames from..to of four voices in lanes, in place. Each frame's filter runs beside the previous
// frame's shaper and shaper filter: the filter's chain is long, and the processor overlaps only work that lies
// close together in the program.
template <int kPlanIndex>
[[gnu::flatten]] void renderSignalLanes(Voice* const voices[4], const OutputControls* controls,
                                        int32_t (*signal)[kStretch], int32_t from, int32_t to) {
    constexpr LanePlan kPlan = LanePlan::at(kPlanIndex);
    if (from >= to) return;
    alignas(16) lanes::Lanes frames[kStretch], coefficients[kStretch];
    int32_t* const rows[4] = {signal[0], signal[1], signal[2], signal[3]};
    gatherLanes(rows, frames, from, to);
    if (kPlan.filter) {
        const int32_t* const coefficientRows[4] = {controls[0].cutoffCoefficient, controls[1].cutoffCoefficient,
                                                   controls[2].cutoffCoefficient, controls[3].cutoffCoefficient};
        gatherLanes(coefficientRows, coefficients, from, to);
    }
    LaneStages st;
    st.load(voices);
    auto afterFilter = [&](LaneValue s) {
        if constexpr (kPlan.curve == LanePlan::kLimitedParabolic) s = voice_render::shape<0, 1>(st, s);
        else if constexpr (kPlan.curve != StagePlan::kShaperOff) s = voice_render::shape<kPlan.curve, 0>(st, s);
        if (kPlan.shaperFilter) s = shaperFilterStep(st, s);
        return s.v;
    };
    if (kPlan.filter) {
        auto filter = [&](int32_t i) { return filterStep(st, LaneValue{frames[i]}, LaneValue{coefficients[i]}); };
        LaneValue filtered = filter(from);
        for (int32_t i = from + 1; i < to; ++i) {
            const LaneValue next = filter(i);
            frames[i - 1] = afterFilter(filtered);
            filtered = next;
        }
        frames[to - 1] = afterFilter(filtered);
    } else {
        for (int32_t i = from; i < to; ++i) frames[i] = afterFilter(LaneValue{frames[i]});
    }
    st.store(voices);
    scatterLanes(frames, rows, from, to);
}

template <std::size_t... kPlans>
constexpr auto signalLaneRenderers(std::index_sequence<kPlans...>) {
    return std::array{&renderSignalLanes<static_cast<int>(kPlans)>...};
}
// Indexed by LanePlan::indexOf.
inline constexpr auto kSignalLaneRenderers = signalLaneRenderers(std::make_index_sequence<kLanePlans>());

// The amplitude and pan stages of one voice's frames from..to.
// Twin of its lanes: voice_render::panAt, bound by FullChainOutputs.MatchTheFrameByFrameStages.
inline void renderPannedFrames(const OutputControls& c, const int32_t* signal, bool centre, int32_t (*output)[2],
                               int32_t from, int32_t to) {
    using namespace lanes;
    auto load = [](const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto store = [](int32_t(*p)[2], Lanes x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); };
    // panAt's gain: full and zero where the masks say, else the distance from the far side scaled; the masks
    // come from the pan position itself, so that no lane's distance needs to fit.
    auto gain = [](Lanes full, Lanes zero, Lanes distance) {
        const Lanes scaled = _mm_andnot_si128(_mm_or_si128(full, zero), _mm_slli_epi32(distance, 15));
        return _mm_or_si128(scaled, _mm_and_si128(full, splat(0x3FFFFFFF)));
    };
    int32_t i = from;
    for (; i + 4 <= to; i += 4) {
        const Lanes y = mulQ31(load(signal + i), load(c.amplitude + i));
        Lanes first = y, second = y;
        if (!centre) {
            // The left side is full up to 0x7FFF and zero from 0xFFFF on; the right zero up to 0 and full from
            // 0x8000 on.
            const Lanes p = load(c.panPosition + i);
            const Lanes left =
                gain(_mm_cmpgt_epi32(splat(0x8000), p), _mm_cmpgt_epi32(p, splat(0xFFFE)), sub(splat(0xFFFF), p));
            const Lanes right = gain(_mm_cmpgt_epi32(p, splat(0x7FFF)), _mm_cmpgt_epi32(splat(1), p), p);
            first = mulQ31ByNonNegative(twice(y), left);
            second = mulQ31ByNonNegative(twice(y), right);
        }
        store(output + i, _mm_unpacklo_epi32(first, second));
        store(output + i + 2, _mm_unpackhi_epi32(first, second));
    }
    for (; i < to; ++i) {
        const int32_t y = mulQ31(signal[i], c.amplitude[i]);
        output[i][0] = output[i][1] = centre ? y : 0;
        if (!centre) voice_render::panAt(c.panPosition[i], y, output[i]);
    }
}

// The filter, shaper and shaper filter stages of frames from..to of kCount voices, in place, by the fastest
// render that fits them.
template <int kCount>
inline void renderSignalStagesOf(Voice* const voices[kCount], const OutputControls* controls,
                                 int32_t (*signal)[kStretch], int32_t from, int32_t to) {
    // A filter alone is one long chain of dependencies per voice, which the lanes would join into one: the voices
    // side by side in registers overlap better.
    int filterOnly = voices[0]->filterMode;
    for (int n = 0; n < kCount; ++n) {
        const Voice& v = *voices[n];
        if (v.filterMode != voices[0]->filterMode || v.filterMode > kFilterNotch || v.shaperDepth != 0 ||
            v.shaperMode >> 2 != 0)
            filterOnly = kFilterNone;
    }
    bool inLanes = false;
    if constexpr (kCount == 4) inLanes = filterOnly == kFilterNone && LaneStages::fits(voices);
    if (filterOnly != kFilterNone) {
        kFilterOnlyStages<kCount>[filterOnly](voices, controls, signal, from, to);
    } else if (inLanes) {
        // Nothing to do where no stage runs.
        const int plan = LanePlan::indexOf(*voices[0]);
        if (plan != LanePlan::kNoStage) kSignalLaneRenderers[plan](voices, controls, signal, from, to);
    } else {
        bool planned = true;
        for (int n = 0; n < kCount; ++n) planned = planned && kLowShapedBand.matches(*voices[n]);
        if (planned) renderSignalStages<kLowShapedBand, kCount>(voices, controls, signal, from, to);
        else renderSignalStages<kAnyStages, kCount>(voices, controls, signal, from, to);
    }
}

// The filter, shaper, amplitude and pan stages of frames from..to of kCount voices, whose control frames and
// signals lie side by side; the signals are overwritten. Eight voices take the eight lanes where they fit them,
// else go as two fours.
template <int kCount>
[[gnu::noinline]] void renderOutputs(Voice* const voices[kCount], const OutputControls* controls,
                                     int32_t (*signal)[kStretch], int32_t (*const output[kCount])[2], int32_t from,
                                     int32_t to) {
    if constexpr (kCount == 8) {
        if (!fitEightLanes(voices)) {
            renderOutputs<4>(voices, controls, signal, output, from, to);
            renderOutputs<4>(voices + 4, controls + 4, signal + 4, output + 4, from, to);
            return;
        }
        bool centre[8];
        for (int n = 0; n < 8; ++n) centre[n] = voice_render::pansCentre(*voices[n]);
        renderEightOutputs(voices, LanePlan::indexOf(*voices[0]), centre, controls, signal, output, from, to);
    } else {
        renderSignalStagesOf<kCount>(voices, controls, signal, from, to);
        for (int n = 0; n < kCount; ++n)
            renderPannedFrames(controls[n], signal[n], voice_render::pansCentre(*voices[n]), output[n], from, to);
    }
}

}  // namespace full_chain

// Full chains' frames stage by stage instead of frame by frame: first the control stage, then the oscillators,
// then the filters, shaper, amplitude and pan, each as a loop of its own. The control sources read nothing of the
// signal, so they can run ahead and find where the voice falls silent; each stage keeping its own order gives the
// frames a frame-by-frame render gives. No glide of a parameter may be pending, since it changes the voice within
// the frame loop. rendered[n] says how many frames voice n sounded; frames is at most a stretch.
// The voices share their waveforms. Eight voices take the output stage's eight lanes together where they fit them.
template <int kCount>
void renderFullFrames(Voice* const voices[kCount], const RateTables& tables, const int16_t* const noise[kCount],
                      int32_t (*const output[kCount])[2], int32_t frames, const uint32_t tickedModulators[kCount],
                      int32_t rendered[kCount]);
extern template void renderFullFrames<2>(Voice* const[2], const RateTables&, const int16_t* const[2],
                                         int32_t (*const[2])[2], int32_t, const uint32_t[2], int32_t[2]);
extern template void renderFullFrames<4>(Voice* const[4], const RateTables&, const int16_t* const[4],
                                         int32_t (*const[4])[2], int32_t, const uint32_t[4], int32_t[4]);
extern template void renderFullFrames<8>(Voice* const[8], const RateTables&, const int16_t* const[8],
                                         int32_t (*const[8])[2], int32_t, const uint32_t[8], int32_t[8]);
