/*
 * Compares and inspects decoded stereo files frame by frame, printing the finding and returning
 * the verdict. Silence is judged by value, while equality is judged by bit pattern, so the two
 * treat negative zero differently. The range checks share one clamping helper and refuse an empty
 * range; the others walk whole files.
 */
#include "sample_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Returns range.from itself when the range starts past the end, which callers recognise as empty.
// Cutting the count before adding keeps the default, the largest size_t, from overflowing.
size_t rangeEnd(const StereoWav& wav, FrameRange range) {
    return range.from + std::min(range.count, wav.left.size() > range.from ? wav.left.size() - range.from : 0);
}

// Unlike ==, this tells 0.0 from -0.0 and accepts a NaN as equal to the same NaN.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool checkSilent(const StereoWav& wav, FrameRange range, bool sounding) {
    const size_t end = rangeEnd(wav, range);
    // The value end stands for "no sounding frame found" and also keeps the loop running until one
    // is.
    size_t loud = end;
    for (size_t i = range.from; i < end && loud == end; ++i)
        if (wav.left[i] != 0 || wav.right[i] != 0) loud = i;
    // An empty range fails whichever way sounding is set, since it shows neither silence nor
    // sound.
    if (end == range.from) {
        std::printf("no frames at %zu\n", range.from);
        return false;
    }
    if (loud == end) std::printf("frames %zu to %zu silent\n", range.from, end - 1);
    else
        std::printf("first sound at frame %zu: %.9g %.9g\n", loud, static_cast<double>(wav.left[loud]),
                    static_cast<double>(wav.right[loud]));
    return (loud != end) == sounding;
}

bool checkSame(const StereoWav& a, const StereoWav& b, FrameRange range) {
    // Lengths are compared only when the count was left at its default. With an explicit count,
    // the files may differ in length and the comparison stops at the earlier range end.
    if (a.left.size() != b.left.size() && range.count == static_cast<size_t>(-1)) {
        std::printf("lengths differ: %zu and %zu frames\n", a.left.size(), b.left.size());
        return false;
    }
    const size_t end = std::min(rangeEnd(a, range), rangeEnd(b, range));
    for (size_t i = range.from; i < end; ++i) {
        if (!sameBits(a.left[i], b.left[i]) || !sameBits(a.right[i], b.right[i])) {
            std::printf("first difference at frame %zu: %.9g %.9g against %.9g %.9g\n", i,
                        static_cast<double>(a.left[i]), static_cast<double>(a.right[i]), static_cast<double>(b.left[i]),
                        static_cast<double>(b.right[i]));
            return false;
        }
    }
    std::printf("frames %zu to %zu identical\n", range.from, end - 1);
    return end > range.from;
}

bool checkAdded(const StereoWav& sum, const StereoWav& alone, float offset) {
    if (sum.left.size() != alone.left.size()) {
        std::printf("lengths differ: %zu and %zu frames\n", sum.left.size(), alone.left.size());
        return false;
    }
    size_t sounding = 0;
    for (size_t i = 0; i < sum.left.size(); ++i) {
        // The sum is rounded to float here, because the comparison below is exact to the bit and a
        // double sum would rarely match.
        const float expected[2] = {offset + alone.left[i], offset + alone.right[i]};
        if (!sameBits(sum.left[i], expected[0]) || !sameBits(sum.right[i], expected[1])) {
            std::printf("frame %zu holds %.9g %.9g, expected %.9g %.9g\n", i, static_cast<double>(sum.left[i]),
                        static_cast<double>(sum.right[i]), static_cast<double>(expected[0]),
                        static_cast<double>(expected[1]));
            return false;
        }
        sounding += alone.left[i] != 0 || alone.right[i] != 0;
    }
    std::printf("%zu frames hold %g plus the output, %zu of them sounding\n", sum.left.size(),
                static_cast<double>(offset), sounding);
    // With a silent alone, sum would hold nothing but the offset and the match would prove nothing
    // about the adding.
    return sounding > 0;
}

bool checkClose(const StereoWav& a, const StereoWav& b, double limitDb) {
    if (a.left.size() != b.left.size() || a.left.empty()) {
        std::printf("lengths differ or are 0: %zu and %zu frames\n", a.left.size(), b.left.size());
        return false;
    }
    double signal = 0, difference = 0, largest = 0;
    size_t differing = 0, largestAt = 0;
    for (size_t i = 0; i < a.left.size(); ++i) {
        for (const auto& [x, y] : {std::pair{a.left[i], b.left[i]}, std::pair{a.right[i], b.right[i]}}) {
            const double delta = static_cast<double>(x) - static_cast<double>(y);
            signal += static_cast<double>(x) * x;
            difference += delta * delta;
            // Counted by bits, so 0.0 against -0.0 raises this number while adding nothing to
            // difference.
            differing += !sameBits(x, y);
            if (std::fabs(delta) > largest) {
                largest = std::fabs(delta);
                largestAt = i;
            }
        }
    }
    // The ratio below divides by signal, so a silent reference has no meaningful result.
    if (signal == 0) {
        std::printf("the first file is silent\n");
        return false;
    }
    // Both sums cover the same samples, so their ratio equals that of the mean squares: signal 4
    // and difference 0.0004 give -40 dB. Identical values give minus infinity, which meets any
    // ordinary limit.
    const double relativeDb = difference == 0 ? -INFINITY : 10 * std::log10(difference / signal);
    std::printf("%s: %zu of %zu samples differ, largest difference %.3g at frame %zu, relative RMS %.1f dB\n",
                differing == 0 ? "bit-identical" : "not identical", differing, a.left.size() * 2, largest, largestAt,
                relativeDb);
    return relativeDb <= limitDb;
}

bool checkOnsets(const StereoWav& wav, size_t gap, const std::vector<size_t>& expected) {
    std::vector<size_t> found;
    // Starting with a full gap makes sound at frame 0, or after a short lead-in, count as an
    // onset.
    size_t silentRun = gap;
    for (size_t i = 0; i < wav.left.size(); ++i) {
        if (wav.left[i] == 0 && wav.right[i] == 0) {
            ++silentRun;
            continue;
        }
        // With gap 3 and sound at frames 2, 5 and 9 only, the onsets are 2 and 9: just two silent
        // frames precede frame 5.
        if (silentRun >= gap) found.push_back(i);
        silentRun = 0;
    }
    const auto list = [](const std::vector<size_t>& frames) {
        std::string text;
        for (size_t frame : frames) text += (text.empty() ? "" : " ") + std::to_string(frame);
        return text.empty() ? std::string("none") : text;
    };
    std::printf("onsets at %s; expected %s\n", list(found).c_str(), list(expected).c_str());
    // Frames are found in rising order, so expected must be sorted the same way and hold no
    // extras.
    return found == expected;
}
