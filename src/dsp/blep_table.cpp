/*
 * Builds the correction table for band-limited steps, once, on the first request. A windowed sinc
 * is made minimum-phase, summed into a step, then scaled and flipped so that it ends at about 0.
 * Cubic segments are fitted through the points for reading between them. Both tables are shared by
 * all callers and stay in place afterwards, so the arguments of later calls have no effect.
 */
#include "dsp/blep_table.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/float_precision.h"

namespace {

constexpr int kN = BlepTable::kLength;
constexpr long double kPi = std::numbers::pi_v<long double>;

// Segments start at points -1 to kN - 1, one more than there are points: 129 for a length of 128.
constexpr int kSegmentCount = kN + 1;

std::unique_ptr<float[]> storage;  // released when the library is unloaded
std::unique_ptr<CubicSegment[]> segmentStorage;

struct Spectrum {
    float re[kN];
    float im[kN];
};

// I0(2z) as a power series, run until the terms no longer count.
long double besselSeries(long double z) {
    // Each term is the previous one times (z / k) squared. Terms grow until k reaches z and only
    // then shrink, so the stop test cannot fire early. For z = 1 the sum runs 1 + 1 + 0.25 + 0.028
    // and on to about 2.28; for z = 0 it is 1.
    long double term = 1, sum = 1;
    for (int k = 1;; ++k) {
        const long double ratio = z / k;
        term = term * ratio * ratio;
        sum += term;
        if (term < sum * 1.0e-37L) return sum;
    }
}

// Direct transform; the inverse scales by 1/N after the sum. Each slot rounds after every term.
void transform(const Spectrum& in, Spectrum& out, bool inverse) {
    // The angle step is rounded to float and the angles are then accumulated, so the last bits of
    // the table depend on this exact order of operations. The input and output must be different
    // objects, because each output bin reads the whole input.
    const float baseStep = static_cast<float>(2 * kPi / kN);
    long double binStep = 0;
    for (int k = 0; k < kN; ++k) {
        out.re[k] = 0;
        out.im[k] = 0;
        long double theta = 0;
        for (int i = 0; i < kN; ++i) {
            const long double c = std::cos(theta), s = inverse ? std::sin(theta) : -std::sin(theta);
            out.re[k] = static_cast<float>(out.re[k] + (in.re[i] * c - in.im[i] * s));
            out.im[k] = static_cast<float>(out.im[k] + (in.re[i] * s + in.im[i] * c));
            theta += binStep;
        }
        binStep += baseStep;
    }
    if (inverse) {
        const float scale = 1.0f / kN;
        for (int k = 0; k < kN; ++k) {
            out.re[k] *= scale;
            out.im[k] *= scale;
        }
    }
}

void windowedSinc(float* s, int zeroCrossings) {
    const float d = static_cast<float>(2.0 / (kN - 1));
    const long double offset = static_cast<double>(1.0e-37f);  // keeps the argument off zero
    long double x = 0;
    for (int i = 0; i < kN; ++i) {
        // As x runs from 0 down to -2, t runs from -zeroCrossings times pi to the same value
        // positive. With an even length the centre falls between two points, 63 and 64 of 128.
        const long double t = kPi * -zeroCrossings * (1 + x) + offset;
        s[i] = static_cast<float>(std::sin(t) / t);
        x -= d;
    }
    const double normaliser = static_cast<double>(1 / besselSeries(16));
    float window[kN];
    for (int j = 0; j < kN / 2; ++j) {
        // Kaiser window, filled from the middle outwards in mirrored pairs. For 128 points, j = 0
        // sets points 63 and 64 to nearly 1, and j = 63 gives u = 1, so points 0 and 127 get the
        // smallest weight, the normaliser itself.
        const long double u = (2.0L * j + 1) / (kN - 1);
        const float w = static_cast<float>(besselSeries(16 * std::sqrt(1 - u * u)) * normaliser);
        window[kN / 2 - 1 - j] = w;
        window[kN / 2 + j] = w;
    }
    for (int i = 0; i < kN; ++i) s[i] *= window[i];
}

// Minimum-phase version of the impulse via the folded real cepstrum.
void minimumPhase(float* impulse) {
    Spectrum a{}, b{};
    for (int i = 0; i < kN; ++i) a.re[i] = impulse[i];
    transform(a, b, false);
    for (int k = 0; k < kN; ++k) {
        // Only the logarithm of the magnitude is kept, which drops the old phase. Every bin needs
        // a magnitude above zero for this to be finite.
        b.re[k] = static_cast<float>(std::log(
            std::sqrt(static_cast<long double>(b.re[k]) * b.re[k] + static_cast<long double>(b.im[k]) * b.im[k])));
        b.im[k] = 0;
    }
    transform(b, a, true);
    // Folding: the first and middle values stay, those between are doubled, and the cleared upper
    // half remains zero. The next transform then yields the log magnitude in its real part and the
    // matching minimum phase in its imaginary part.
    b = Spectrum{};
    b.re[0] = a.re[0];
    for (int i = 1; i < kN / 2; ++i) b.re[i] = 2 * a.re[i];
    b.re[kN / 2] = a.re[kN / 2];
    transform(b, a, false);
    for (int k = 0; k < kN; ++k) {
        const long double magnitude = std::exp(static_cast<long double>(a.re[k]));
        const long double angle = a.im[k];
        b.re[k] = static_cast<float>(magnitude * std::cos(angle));
        b.im[k] = static_cast<float>(magnitude * std::sin(angle));
    }
    transform(b, a, true);
    for (int i = 0; i < kN; ++i) impulse[i] = a.re[i];
}

CubicSegment cubicThrough(long double ym1, long double y0, long double y1, long double y2) {
    // Polynomial in t from 0 to 1 that meets y0 and y1, with slopes taken from the neighbours on
    // either side, so adjoining segments join without a kink. The points 0, 1, 2, 3 give 1 + t.
    const long double c1 = (y1 - ym1) / 2;
    const long double c2 = (2 * y1 + ym1) - (5 * y0 + y2) / 2;
    const long double c3 = (3 * (y0 - y1) - ym1 + y2) / 2;
    return {static_cast<double>(y0), static_cast<double>(c1), static_cast<double>(c2), static_cast<double>(c3)};
}

void build(int zeroCrossings) {
    // Called from whatever thread constructs the first oscillator (docs/numerics.md).
    FloatPrecisionGuard precision;
    storage = std::make_unique<float[]>(kN + 2 * BlepTable::kGuard);
    float* table = storage.get() + BlepTable::kGuard;
    windowedSinc(table, zeroCrossings);
    minimumPhase(table);
    long double sum = 0;
    for (int i = 0; i < kN; ++i) {
        sum += table[i];
        table[i] = static_cast<float>(sum);
    }
    const float g = 1 / table[kN - 1];
    // Dividing by the final sum makes the step end at 1; the flip then maps a sum of 0 to 2, 0.5
    // to 1 and 1 to 0.
    for (int i = 0; i < kN; ++i) table[i] = static_cast<float>((1 - static_cast<long double>(g) * table[i]) * 2);
    // The segment loop reads from point -2 to kN + 1, so kGuard must be at least 2. Repeating the
    // end values keeps the curve level there.
    table[-2] = table[-1] = table[0];
    table[kN] = table[kN + 1] = table[kN - 1];
    segmentStorage = std::make_unique<CubicSegment[]>(kSegmentCount);
    for (int i = -1; i < kN; ++i)
        segmentStorage[i + 1] = cubicThrough(table[i - 1], table[i], table[i + 1], table[i + 2]);
}

}  // namespace

// The length stays 128 points whatever the oversampling: 2·8·8 for the only caller.
const float* BlepTable::get(int zeroCrossings, [[maybe_unused]] int oversampling) {
    if (!storage) build(zeroCrossings);
    return storage.get() + kGuard;
}

const CubicSegment* BlepTable::segments(int zeroCrossings, int oversampling) {
    get(zeroCrossings, oversampling);
    // Skips the segment that starts at point -1, so index i matches table point i and index -1 is
    // still valid.
    return segmentStorage.get() + 1;
}
