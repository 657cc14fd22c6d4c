#pragma once

#include <cstdint>

#include "dsp/filter.h"
#include "dsp/fixed_point_lanes.h"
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
inline void renderSignalStages(Voice* const voices[kCount], const ControlFrames* controls, int32_t (*signal)[kStretch],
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

// Four voices' filter, shaper and shaper filter fields in SSE2 lanes, for a stretch that runs kLowShapedBand.
struct SignalLanes {
    lanes::Lanes filterHigh, filterBand, filterLow, resonance;
    lanes::Lanes shaperHigh, shaperBand, shaperLow, shaperCoef, shaperResonance;
    lanes::Lanes shaperDepth, shaperLimit, shaperDc, shaperOffset;

    // The lanes' multiplications take these factors as non-negative.
    static bool fits(const Voice& v) {
        return v.resonance >= 0 && v.shaperCoef >= 0 && v.shaperResonance >= 0 && v.shaperDepth >= 0;
    }
    void load(Voice* const voices[4]) {
        auto lanesOf = [&](int32_t Voice::*field) {
            return _mm_set_epi32(voices[3]->*field, voices[2]->*field, voices[1]->*field, voices[0]->*field);
        };
        filterHigh = lanesOf(&Voice::filterHigh), filterBand = lanesOf(&Voice::filterBand);
        filterLow = lanesOf(&Voice::filterLow), resonance = lanesOf(&Voice::resonance);
        shaperHigh = lanesOf(&Voice::shaperHigh), shaperBand = lanesOf(&Voice::shaperBand);
        shaperLow = lanesOf(&Voice::shaperLow), shaperCoef = lanesOf(&Voice::shaperCoef);
        shaperResonance = lanesOf(&Voice::shaperResonance), shaperDepth = lanesOf(&Voice::shaperDepth);
        shaperLimit = lanesOf(&Voice::shaperLimit), shaperDc = lanesOf(&Voice::shaperDc);
        shaperOffset = lanes::sub(lanes::splat(0x1FFFFFF), _mm_srai_epi32(shaperDepth, 6));
    }
    void store(Voice* const voices[4]) const {
        auto store = [&](int32_t Voice::*field, lanes::Lanes x) {
            alignas(16) int32_t values[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(values), x);
            for (int n = 0; n < 4; ++n) voices[n]->*field = values[n];
        };
        store(&Voice::filterHigh, filterHigh), store(&Voice::filterBand, filterBand);
        store(&Voice::filterLow, filterLow), store(&Voice::shaperHigh, shaperHigh);
        store(&Voice::shaperBand, shaperBand), store(&Voice::shaperLow, shaperLow);
        store(&Voice::shaperDc, shaperDc);
    }

    // filterStep<kFilterLow> in every lane: the clamp, then each of the two passes.
    // Twin: filterStep<kFilterLow> (filter.h), bound by FullChainOutputs.MatchTheFrameByFrameStages.
    void clampFilterBand() { filterBand = lanes::clampSym(filterBand, lanes::splat(kFilterBandLimit)); }
    void filterPass(lanes::Lanes s, lanes::Lanes f) {
        using namespace lanes;
        const Lanes g = mulQ31ByNonNegative(filterBand, resonance);
        filterHigh = sub(sub(s, filterLow), g);
        filterBand = add(filterBand, mulHi(twice(twice(filterHigh)), f));
        filterLow = add(filterLow, mulHi(twice(twice(filterBand)), f));
    }
    // shape<0, 1> in every lane.
    // Twin: voice_render::shape<0, 1>, bound by FullChainOutputs.MatchTheFrameByFrameStages.
    lanes::Lanes shape(lanes::Lanes s) {
        using namespace lanes;
        Lanes x = sub(s, shaperDc);
        shaperDc = add(shaperDc, mulQ31ByNonNegative(x, splat(0x1FFFFFF)));
        x = clampSym(x, shaperLimit);
        const Lanes g = add(mulQ31ByNonNegative(sub(splat(0x3FFFFFF), onesAbs(x)), shaperDepth), shaperOffset);
        return add(_mm_slli_epi32(mulQ31(x, g), 6), shaperDc);
    }
    // shaperFilterStep<3> in every lane.
    // Twin: shaperFilterStep<3> (filter.h), bound by FullChainOutputs.MatchTheFrameByFrameStages.
    lanes::Lanes shaperFilter(lanes::Lanes s) {
        using namespace lanes;
        shaperBand = clampSym(shaperBand, splat(kShaperBandLimit));
        const Lanes g = mulQ31ByNonNegative(shaperBand, shaperResonance);
        shaperHigh = sub(sub(s, shaperLow), g);
        shaperBand = add(shaperBand, mulQ31ByNonNegative(twice(shaperHigh), shaperCoef));
        shaperLow = add(shaperLow, mulQ31ByNonNegative(twice(shaperBand), shaperCoef));
        return shaperBand;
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

// kLowShapedBand's stages of frames from..to of four voices in lanes, in place. Each frame's filter passes run
// beside the previous frame's shaper and shaper filter: the filter's chain is long, and the processor overlaps
// only work that lies close together in the program.
inline void renderSignalLanes(Voice* const voices[4], const ControlFrames* controls, int32_t (*signal)[kStretch],
                              int32_t from, int32_t to) {
    if (from >= to) return;
    alignas(16) lanes::Lanes frames[kStretch], coefficients[kStretch];
    int32_t* const rows[4] = {signal[0], signal[1], signal[2], signal[3]};
    const int32_t* const coefficientRows[4] = {controls[0].cutoffCoefficient, controls[1].cutoffCoefficient,
                                               controls[2].cutoffCoefficient, controls[3].cutoffCoefficient};
    gatherLanes(rows, frames, from, to);
    gatherLanes(coefficientRows, coefficients, from, to);
    SignalLanes st;
    st.load(voices);
    auto filter = [&](int32_t i) {
        st.clampFilterBand();
        st.filterPass(frames[i], coefficients[i]);
        st.filterPass(frames[i], coefficients[i]);
        return st.filterLow;
    };
    lanes::Lanes filtered = filter(from);
    for (int32_t i = from + 1; i < to; ++i) {
        st.clampFilterBand();
        st.filterPass(frames[i], coefficients[i]);
        const lanes::Lanes shaped = st.shape(filtered);
        st.filterPass(frames[i], coefficients[i]);
        frames[i - 1] = st.shaperFilter(shaped);
        filtered = st.filterLow;
    }
    frames[to - 1] = st.shaperFilter(st.shape(filtered));
    st.store(voices);
    scatterLanes(frames, rows, from, to);
}

// The amplitude and pan stages of one voice's frames from..to.
// Twin of its lanes: voice_render::panAt, bound by FullChainOutputs.MatchTheFrameByFrameStages.
inline void renderPannedFrames(const ControlFrames& c, const int32_t* signal, bool centre, int32_t (*output)[2],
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

// The filter, shaper, amplitude and pan stages of frames from..to of kCount voices, whose control frames and
// signals lie side by side; the signals are overwritten.
template <int kCount>
[[gnu::noinline]] void renderOutputs(Voice* const voices[kCount], const ControlFrames* controls,
                                     int32_t (*signal)[kStretch], int32_t (*const output[kCount])[2], int32_t from,
                                     int32_t to) {
    bool planned = true, fitsLanes = kCount == 4;
    for (int n = 0; n < kCount; ++n) {
        planned = planned && kLowShapedBand.matches(*voices[n]);
        fitsLanes = fitsLanes && SignalLanes::fits(*voices[n]);
    }
    if constexpr (kCount == 4)
        if (planned && fitsLanes) renderSignalLanes(voices, controls, signal, from, to);
    if (!(planned && fitsLanes)) {
        if (planned) renderSignalStages<kLowShapedBand, kCount>(voices, controls, signal, from, to);
        else renderSignalStages<kAnyStages, kCount>(voices, controls, signal, from, to);
    }
    for (int n = 0; n < kCount; ++n)
        renderPannedFrames(controls[n], signal[n], voice_render::pansCentre(*voices[n]), output[n], from, to);
}

}  // namespace full_chain

// Full chains' frames stage by stage instead of frame by frame: first the control stage, then the oscillators,
// then the filters, shaper, amplitude and pan, each as a loop of its own. The control sources read nothing of the
// signal, so they can run ahead and find where the voice falls silent; each stage keeping its own order gives the
// frames a frame-by-frame render gives. No glide of a parameter may be pending, since it changes the voice within
// the frame loop. rendered[n] says how many frames voice n sounded; frames is at most a stretch.
// The voices share their waveforms.
template <int kCount>
void renderFullFrames(Voice* const voices[kCount], const RateTables& tables, const int16_t* const noise[kCount],
                      int32_t (*const output[kCount])[2], int32_t frames, const uint32_t tickedModulators[kCount],
                      int32_t rendered[kCount]);
extern template void renderFullFrames<2>(Voice* const[2], const RateTables&, const int16_t* const[2],
                                         int32_t (*const[2])[2], int32_t, const uint32_t[2], int32_t[2]);
extern template void renderFullFrames<4>(Voice* const[4], const RateTables&, const int16_t* const[4],
                                         int32_t (*const[4])[2], int32_t, const uint32_t[4], int32_t[4]);
