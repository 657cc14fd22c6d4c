#pragma once

#include <cstdint>

#include "dsp/fixed_point.h"

enum ModShape : int8_t { kModPulse, kModRamp, kModSine, kModNoise, kModStaircase, kModRandom };

// A low-frequency modulator: a 32-bit phase accumulator with an output of about +-2^15.
struct Modulator {
    static constexpr uint32_t kQuarterBit = 30;

    // Speed.
    float keyScale = 1.0f;
    float rateFactor = 1.0f;
    int32_t baseIncrement = 65535;
    int32_t increment = 65535;
    uint32_t phase = 0;
    // Shape.
    int32_t riseSlope = 256, fallSlope = 256;
    int32_t output = 0;
    int32_t polarity = 0;
    int32_t randomState = 0;
    // Delayed fade-in.
    uint32_t delayCount = 0;
    uint32_t delayStep = 0;
    uint32_t fadeLevel = 0;
    uint32_t fadeStep = 0;
    // Sources and settings.
    const int16_t* noise = nullptr;
    int16_t randomBase = 0;
    uint16_t width = 32768;
    int8_t shape = kModNoise;
    int8_t lastQuarter = 1;
    int8_t keySync = 0;

    void setSpeed(int32_t base) {
        baseIncrement = base;
        updateIncrement();
    }

    void setKeyScale(float scale) {
        keyScale = scale;
        updateIncrement();
    }

    void setDelay(uint32_t d) {
        if (d <= 256) {
            delayStep = fadeStep = 0;
        } else {
            fadeStep = 0xFFFFFFFFu / (d >> 3);
            delayStep = 0xFFFFFFFFu / d;
        }
    }

    void setWidth(int32_t c) {
        const int32_t w = c * 257;
        width = static_cast<uint16_t>(w == 32896 ? 32768 : w);
        if (c > 253) {
            riseSlope = 127;
            fallSlope = -127;
        } else if (c < 2) {
            riseSlope = -127;
            fallSlope = 127;
        } else {
            riseSlope = 32768 / c;
            fallSlope = 32768 / (256 - c);
        }
    }

    void setPolarity(int32_t m) { polarity = m == 0 ? 0 : m < 0 ? -32768 : 32768; }

    void retrigger() {
        if (delayStep != 0) fadeLevel = delayCount = 0xFFFFFFFFu;
        else delayCount = 0;
        if (keySync) {
            phase = 0;
            lastQuarter = 1;
        }
    }

    void tick() {
        phase += static_cast<uint32_t>(increment);
        output = shapeOutput();
        if (polarity != 0) output = (output + polarity) >> 1;
        if (delayCount != 0) fadeIn();
    }

    // count ticks, each reading the noise value of its own frame, their outputs into outputs; the modulator is left
    // where the ticks one by one leave it.
    void tickStretch(const int16_t* noiseValues, int32_t* outputs, int32_t count) {
        const int16_t* const source = noise;
        for (int32_t k = 0; k < count; ++k) {
            noise = noiseValues + k;
            tick();
            outputs[k] = output;
        }
        noise = source;
    }

    // Whether ticks whose outputs nothing reads can be skipped: the shapes that are a function of the phase
    // alone, with no fade running.
    bool canSkipTicks() const {
        return delayCount == 0 && (shape == kModPulse || shape == kModRamp || shape == kModSine);
    }

    // The outputs of the next ticks of a modulator that can skip them, without moving it on; skipTicks then
    // leaves it where the ticks would.
    void peekTicks(int32_t* outputs, int32_t ticks) const {
        const uint32_t step = static_cast<uint32_t>(increment);
        uint32_t at = phase;
        auto fill = [&](auto outputAt) {
            if (polarity != 0) {
                for (int32_t k = 0; k < ticks; ++k) outputs[k] = (outputAt(at += step) + polarity) >> 1;
            } else {
                for (int32_t k = 0; k < ticks; ++k) outputs[k] = outputAt(at += step);
            }
        };
        switch (shape) {
        case kModPulse: fill([&](uint32_t p) { return pulseAt(p); }); break;
        case kModRamp: fill([&](uint32_t p) { return triangleAt(p); }); break;
        default: fill([&](uint32_t p) { return sineAt(p); }); break;
        }
    }

    // As many ticks of a modulator that can skip them; only the last one's output is left.
    void skipTicks(uint32_t ticks) {
        if (ticks == 0) return;
        phase += static_cast<uint32_t>(increment) * ticks;
        output = shapeOutput();
        if (polarity != 0) output = (output + polarity) >> 1;
    }

    // Runs a silent voice's modulator over a stretch of frames with the noise value of each frame: the phase
    // moves on, and the stepped shapes take the noise of the frames where the quarter changes.
    void idleTicks(const int16_t* noiseValues, int32_t frames) {
        if (frames <= 0) return;
        const uint32_t step = static_cast<uint32_t>(increment);
        const uint32_t start = phase;
        phase = start + step * static_cast<uint32_t>(frames);
        if (shape != kModStaircase && shape != kModRandom) return;
        if (step >= 1u << kQuarterBit) {
            for (int32_t i = 0; i < frames; ++i) {
                const auto q = static_cast<int8_t>(((start + step * static_cast<uint32_t>(i + 1)) >> kQuarterBit) & 1);
                if (q != lastQuarter) {
                    takeQuarterNoise(noiseValues[i]);
                    lastQuarter = q;
                }
            }
            return;
        }
        // Only the last two changes show in the state. After the first frame, a step shorter than a quarter
        // changes it exactly where the unwrapped phase passes a multiple of 2^30.
        int32_t changes[2];
        int found = 0;
        const uint64_t begin = start;
        const uint64_t firstFramePhase = begin + step;
        for (uint64_t boundary = (begin + static_cast<uint64_t>(step) * static_cast<uint32_t>(frames)) >> kQuarterBit;
             boundary > firstFramePhase >> kQuarterBit && found < 2; --boundary)
            changes[found++] = static_cast<int32_t>(((boundary << kQuarterBit) - begin + step - 1) / step) - 1;
        // The first frame compares with the quarter last seen, which a retrigger may have reset.
        if (found < 2 && static_cast<int8_t>((firstFramePhase >> kQuarterBit) & 1) != lastQuarter) changes[found++] = 0;
        while (found > 0) takeQuarterNoise(noiseValues[changes[--found]]);
        lastQuarter = quarter();
    }

private:
    void updateIncrement() {
        // A high note with the fastest speed and steep keytracking asks for more than the word holds: the speed
        // stays at its top, just under half a cycle per tick.
        const long double wanted = static_cast<long double>(baseIncrement) * rateFactor * keyScale;
        if (!(wanted < 2147483647.0L)) increment = INT32_MAX;
        else if (!(wanted > -2147483648.0L)) increment = INT32_MIN;
        else increment = static_cast<int32_t>(wanted);
    }

    int8_t quarter() const { return static_cast<int8_t>((phase >> kQuarterBit) & 1); }

    // An idle quarter change: the held value becomes the base and the frame's noise the new value.
    void takeQuarterNoise(int16_t value) {
        randomBase = static_cast<int16_t>(randomState);
        randomState = value;
    }

    int32_t pulseAt(uint32_t at) const {
        const int32_t u = (static_cast<int32_t>(at) >> 16) - width + 32768;
        return u < 0 ? -32767 : 32767;
    }

    // The skewed triangle: the cycle starts at its middle, and the width sets the two slopes.
    int32_t triangleAt(uint32_t at) const {
        const int32_t x = (static_cast<int32_t>(at) >> 15) + 65536;
        const int32_t a = ((131071 - x) * riseSlope) >> 8;
        const int32_t b = (x * fallSlope) >> 8;
        return ((a < b ? a : b) & 65535) - 32768;
    }

    int32_t sineAt(uint32_t at) const {
        const int32_t t = triangleAt(at);
        return 2 * t - ((onesAbs(t) * t) >> 15);
    }

    int32_t shapeOutput() {
        switch (shape) {
        case kModPulse: return pulseAt(phase);
        case kModRamp: return triangleAt(phase);
        case kModSine: return sineAt(phase);
        case kModNoise:
            randomState = randomState + mulQ31(*noise - randomState, (baseIncrement << 8) + 0x1FFFFF);
            return randomState;
        case kModStaircase:
            if (quarter() != lastQuarter) {
                randomState ^= *noise;
                lastQuarter = quarter();
            }
            return randomState;
        case kModRandom:
            if (quarter() != lastQuarter) {
                randomBase = static_cast<int16_t>(randomBase + static_cast<int16_t>(randomState));
                randomState = *noise - randomBase;
                lastQuarter = quarter();
            }
            return mulQ31(randomState, static_cast<int32_t>((phase & 0x3FFFFFFF) << 1)) + randomBase;
        default: return output;
        }
    }

    // The gain rises slowly at first and quickly at the end; an overshoot of the fade rests at full gain.
    void fadeIn() {
        if (delayCount > delayStep) {
            delayCount -= delayStep;
            const uint32_t fall = fadeStep >> (delayCount >> 28);
            fadeLevel = fall > fadeLevel ? 0 : fadeLevel - fall;
            output = mulQ31(output, static_cast<int32_t>(~fadeLevel >> 1));
        } else {
            delayCount = 0;
        }
    }
};
