#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kBlockSeconds = 0.4;
constexpr double kStepSeconds = 0.1;
constexpr double kAbsoluteGate = -70;
constexpr double kRelativeGate = -10;
// Makes a full-scale 997 Hz sine in one channel read -3.01 LUFS, offsetting the filter's gain there.
constexpr double kLoudnessOffset = -0.691;

double loudnessOf(double power) { return power > 0 ? kLoudnessOffset + 10 * std::log10(power) : kSilentLoudness; }

// The weighted signal squared, both channels summed per frame.
std::vector<double> weightedSquares(const std::vector<float>& left, const std::vector<float>& right, int sampleRate) {
    const Biquad stages[] = {kWeightingShelf(sampleRate), kWeightingHighPass(sampleRate)};
    std::vector<double> squares(std::min(left.size(), right.size()), 0.0);
    for (const std::vector<float>* channel : {&left, &right}) {
        double state[2][4] = {};  // x1, x2, y1, y2 per stage
        for (size_t i = 0; i < squares.size(); ++i) {
            double x = (*channel)[i];
            for (int s = 0; s < 2; ++s) {
                const Biquad& q = stages[s];
                double* z = state[s];
                const double y = q.b0 * x + q.b1 * z[0] + q.b2 * z[1] - q.a1 * z[2] - q.a2 * z[3];
                z[1] = z[0], z[0] = x, z[3] = z[2], z[2] = y;
                x = y;
            }
            squares[i] += x * x;
        }
    }
    return squares;
}

}  // namespace

Biquad kWeightingShelf(int sampleRate) {
    constexpr double kFrequency = 1681.974450955533, kGainDb = 3.999843853973347, kQ = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * kFrequency / sampleRate);
    const double high = std::pow(10.0, kGainDb / 20), band = std::pow(high, 0.4996667741545416);
    const double a0 = 1 + k / kQ + k * k;
    return {(high + band * k / kQ + k * k) / a0, 2 * (k * k - high) / a0, (high - band * k / kQ + k * k) / a0,
            2 * (k * k - 1) / a0, (1 - k / kQ + k * k) / a0};
}

Biquad kWeightingHighPass(int sampleRate) {
    constexpr double kFrequency = 38.13547087602444, kQ = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * kFrequency / sampleRate);
    const double a0 = 1 + k / kQ + k * k;
    return {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / kQ + k * k) / a0};
}

double integratedLoudness(const std::vector<float>& left, const std::vector<float>& right, int sampleRate) {
    const std::vector<double> squares = weightedSquares(left, right, sampleRate);
    const auto block = static_cast<size_t>(kBlockSeconds * sampleRate);
    const auto step = static_cast<size_t>(kStepSeconds * sampleRate);
    std::vector<double> powers;
    for (size_t start = 0; block > 0 && start + block <= squares.size(); start += step) {
        double sum = 0;
        for (size_t i = start; i < start + block; ++i) sum += squares[i];
        powers.push_back(sum / static_cast<double>(block));
    }
    const auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t count = 0;
        for (const double power : powers)
            if (loudnessOf(power) > gate) sum += power, ++count;
        return count == 0 ? 0.0 : sum / static_cast<double>(count);
    };
    const double ungated = gatedMean(kAbsoluteGate);
    if (ungated == 0) return kSilentLoudness;
    return loudnessOf(gatedMean(loudnessOf(ungated) + kRelativeGate));
}
