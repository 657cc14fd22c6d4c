#include "dsp/full_chain_render.h"

// The output stage of eight voices in AVX2 lanes. Built with AVX2 where the build allows it, and run only where the
// processor has it; elsewhere the eight voices go as two fours.
#ifdef __AVX2__

#include "dsp/eight_lane_value.h"

namespace full_chain {
namespace {

// Eight voices' filter, shaper and shaper filter fields in lanes, as LaneStages has four; the voices share their
// stages' modes. The signed multiply takes every factor as it is.
struct EightLaneStages {
    EightLaneValue filterHigh, filterBand, filterLow, resonance;
    uint8_t filterMode;
    EightLaneValue shaperHigh, shaperBand, shaperLow, shaperCoef, shaperResonance, shaperDepth;
    int32_t shaperMode;
    EightLaneValue shaperLimit, shaperDc;

    void load(Voice* const voices[8]) {
        auto lanesOf = [&](int32_t Voice::*field) {
            auto half = [&](int first) {
                return _mm256_setr_epi32(voices[first]->*field, 0, voices[first + 1]->*field, 0,
                                         voices[first + 2]->*field, 0, voices[first + 3]->*field, 0);
            };
            return EightLaneValue{half(0), half(4)};
        };
        filterHigh = lanesOf(&Voice::filterHigh), filterBand = lanesOf(&Voice::filterBand);
        filterLow = lanesOf(&Voice::filterLow), resonance = lanesOf(&Voice::resonance);
        filterMode = voices[0]->filterMode;
        shaperHigh = lanesOf(&Voice::shaperHigh), shaperBand = lanesOf(&Voice::shaperBand);
        shaperLow = lanesOf(&Voice::shaperLow), shaperCoef = lanesOf(&Voice::shaperCoef);
        shaperResonance = lanesOf(&Voice::shaperResonance), shaperDepth = lanesOf(&Voice::shaperDepth);
        shaperMode = voices[0]->shaperMode;
        shaperLimit = lanesOf(&Voice::shaperLimit), shaperDc = lanesOf(&Voice::shaperDc);
    }
    void store(Voice* const voices[8]) const {
        auto store = [&](int32_t Voice::*field, EightLaneValue x) {
            alignas(32) int32_t values[2][8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(values[0]), x.low);
            _mm256_store_si256(reinterpret_cast<__m256i*>(values[1]), x.high);
            for (int n = 0; n < 8; ++n) voices[n]->*field = values[n / 4][n % 4 * 2];
        };
        store(&Voice::filterHigh, filterHigh), store(&Voice::filterBand, filterBand);
        store(&Voice::filterLow, filterLow), store(&Voice::shaperHigh, shaperHigh);
        store(&Voice::shaperBand, shaperBand), store(&Voice::shaperLow, shaperLow);
        store(&Voice::shaperDc, shaperDc);
    }
};

// Up to four frames, from `first` on, of eight voices' rows, as lanes and back. Four whole frames go as two
// transposes of four rows by four frames.
constexpr int kFramesAtOnce = 4;
using Rows = const int32_t* const[8];

void gatherFrames(Rows rows, int32_t first, int count, EightLaneValue frames[kFramesAtOnce]) {
    if (count == kFramesAtOnce) {
        __m128i halves[2][kFramesAtOnce];
        for (int h = 0; h < 2; ++h) {
            __m128i* const c = halves[h];
            for (int k = 0; k < kFramesAtOnce; ++k)
                c[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[h * 4 + k] + first));
            lanes::transpose(c[0], c[1], c[2], c[3]);
        }
        for (int k = 0; k < kFramesAtOnce; ++k)
            frames[k] = {_mm256_cvtepu32_epi64(halves[0][k]), _mm256_cvtepu32_epi64(halves[1][k])};
        return;
    }
    for (int k = 0; k < count; ++k) {
        const int32_t i = first + k;
        auto half = [&](int h) {
            return _mm256_setr_epi32(rows[h][i], 0, rows[h + 1][i], 0, rows[h + 2][i], 0, rows[h + 3][i], 0);
        };
        frames[k] = {half(0), half(4)};
    }
}

void scatterFrames(const EightLaneValue* frames, int count, int32_t* const rows[8], int32_t first) {
    // The low halves of the 64-bit lanes, packed into four 32-bit lanes.
    auto packed = [](__m256i x) {
        return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    };
    if (count == kFramesAtOnce) {
        for (int h = 0; h < 2; ++h) {
            __m128i c[kFramesAtOnce];
            for (int k = 0; k < kFramesAtOnce; ++k) c[k] = packed(h == 0 ? frames[k].low : frames[k].high);
            lanes::transpose(c[0], c[1], c[2], c[3]);
            for (int k = 0; k < kFramesAtOnce; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[h * 4 + k] + first), c[k]);
        }
        return;
    }
    for (int k = 0; k < count; ++k) {
        alignas(16) int32_t values[2][4];
        _mm_store_si128(reinterpret_cast<__m128i*>(values[0]), packed(frames[k].low));
        _mm_store_si128(reinterpret_cast<__m128i*>(values[1]), packed(frames[k].high));
        for (int n = 0; n < 8; ++n) rows[n][first + k] = values[n / 4][n % 4];
    }
}

// The stages of frames from..to of eight voices, in place, four frames at a time. As in the four-lane render, each
// frame's filter runs beside the previous frame's shaper and shaper filter.
template <int kPlanIndex>
[[gnu::flatten]] void renderLanes(Voice* const voices[8], const OutputControls* controls, int32_t (*signal)[kStretch],
                                  int32_t from, int32_t to) {
    constexpr LanePlan kPlan = LanePlan::at(kPlanIndex);
    if (from >= to) return;
    int32_t* const rows[8] = {signal[0], signal[1], signal[2], signal[3], signal[4], signal[5], signal[6], signal[7]};
    const int32_t* coefficientRows[8];
    for (int n = 0; n < 8; ++n) coefficientRows[n] = controls[n].cutoffCoefficient;
    EightLaneStages st;
    st.load(voices);
    auto afterFilter = [&](EightLaneValue s) {
        if constexpr (kPlan.curve == LanePlan::kLimitedParabolic) s = voice_render::shape<0, 1>(st, s);
        else if constexpr (kPlan.curve != StagePlan::kShaperOff) s = voice_render::shape<kPlan.curve, 0>(st, s);
        if (kPlan.shaperFilter) s = shaperFilterStep(st, s);
        return s;
    };
    // The filtered frame before the four at hand, and where the finished frames go: done[k] is frame i + k - 1.
    EightLaneValue filtered{};
    EightLaneValue done[kFramesAtOnce];
    for (int32_t i = from; i < to; i += kFramesAtOnce) {
        const int count = to - i < kFramesAtOnce ? static_cast<int>(to - i) : kFramesAtOnce;
        EightLaneValue input[kFramesAtOnce], coefficients[kFramesAtOnce];
        gatherFrames(rows, i, count, input);
        if (kPlan.filter) gatherFrames(coefficientRows, i, count, coefficients);
        for (int k = 0; k < count; ++k) {
            const EightLaneValue next = kPlan.filter ? filterStep(st, input[k], coefficients[k]) : input[k];
            if (i + k > from) done[k] = afterFilter(filtered);
            filtered = next;
        }
        if (i == from) scatterFrames(done + 1, count - 1, rows, i);
        else scatterFrames(done, count, rows, i - 1);
    }
    done[0] = afterFilter(filtered);
    scatterFrames(done, 1, rows, to - 1);
    st.store(voices);
}

// The amplitude and pan stages of one voice's frames from..to, eight frames at a time; each frame as
// renderPannedFrames takes it.
[[gnu::flatten]] void renderPannedFramesByEight(const OutputControls& c, const int32_t* signal, bool centre,
                                                int32_t (*output)[2], int32_t from, int32_t to) {
    auto load = [](const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
    auto splat = [](int32_t x) { return _mm256_set1_epi32(x); };
    // The signed multiply takes the even lanes; the odd ones go to even places for a second one.
    auto mulQ31 = [](__m256i a, __m256i b) {
        const __m256i even = _mm256_srli_epi64(_mm256_mul_epi32(a, b), 32);
        const __m256i odd = _mm256_mul_epi32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32));
        const __m256i high = _mm256_blend_epi32(even, odd, 0xAA);
        return _mm256_add_epi32(high, high);
    };
    auto gain = [&](__m256i full, __m256i zero, __m256i distance) {
        const __m256i scaled = _mm256_andnot_si256(_mm256_or_si256(full, zero), _mm256_slli_epi32(distance, 15));
        return _mm256_or_si256(scaled, _mm256_and_si256(full, splat(0x3FFFFFFF)));
    };
    int32_t i = from;
    for (; i + 8 <= to; i += 8) {
        const __m256i y = mulQ31(load(signal + i), load(c.amplitude + i));
        __m256i first = y, second = y;
        if (!centre) {
            const __m256i p = load(c.panPosition + i);
            const __m256i left = gain(_mm256_cmpgt_epi32(splat(0x8000), p), _mm256_cmpgt_epi32(p, splat(0xFFFE)),
                                      _mm256_sub_epi32(splat(0xFFFF), p));
            const __m256i right = gain(_mm256_cmpgt_epi32(p, splat(0x7FFF)), _mm256_cmpgt_epi32(splat(1), p), p);
            first = mulQ31(_mm256_add_epi32(y, y), left);
            second = mulQ31(_mm256_add_epi32(y, y), right);
        }
        // Pairs of sides within each half, then the halves in frame order.
        const __m256i low = _mm256_unpacklo_epi32(first, second), high = _mm256_unpackhi_epi32(first, second);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + i), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + i + 4), _mm256_permute2x128_si256(low, high, 0x31));
    }
    renderPannedFrames(c, signal, centre, output, i, to);
}

template <std::size_t... kPlans>
constexpr auto laneRenderers(std::index_sequence<kPlans...>) {
    return std::array{&renderLanes<static_cast<int>(kPlans)>...};
}
// Indexed by LanePlan::indexOf.
constexpr auto kLaneRenderers = laneRenderers(std::make_index_sequence<kLanePlans>());

}  // namespace

void renderEightOutputs(Voice* const voices[8], int plan, const bool centre[8], const OutputControls* controls,
                        int32_t (*signal)[kStretch], int32_t (*const output[8])[2], int32_t from, int32_t to) {
    kLaneRenderers[plan](voices, controls, signal, from, to);
    for (int n = 0; n < 8; ++n) renderPannedFramesByEight(controls[n], signal[n], centre[n], output[n], from, to);
}

}  // namespace full_chain

#else

namespace full_chain {

void renderEightOutputs(Voice* const[8], int, const bool[8], const OutputControls*, int32_t (*)[kStretch],
                        int32_t (*const[8])[2], int32_t, int32_t) {}

}  // namespace full_chain

#endif
