#pragma once

#include <cstdint>

#include "dsp/fixed_point.h"
#include "util/power.h"

// A four-stage exponential envelope; full scale is 2^30.
struct Envelope {
    enum Stage : int32_t { kAttack, kDecay, kSustain, kRelease };
    static constexpr int32_t kAttackTarget = 0x4FFFFFFF;  // aims above full scale to reach it in finite time
    static constexpr int32_t kAttackEnd = 0x3FFFFFFF;
    static constexpr int32_t kHandOverBand = 0x3F000000;  // level bits that must match the stage's threshold
    static constexpr int32_t kFinishLevel = 0x1FFFFF;     // about -54 dB

    // Timing.
    float sampleRate = 0;
    float timeScale = 1.0f;
    uint32_t idleCount = 0;
    // Output.
    int32_t level = 0;
    // Settings.
    int32_t attack = 0, decay = 0, release = 0;
    int32_t targets[4] = {kAttackTarget, 0x800000, 0x800000, 0};
    int32_t thresholds[2] = {kAttackEnd, 0x800000};
    int32_t coefs[4] = {0x3FFFFFFF, 0x1FFFFFF, 0x7FFFFFFF, 0x3FFFFFF};
    // Whether all three coefficients were computed at the current time scale.
    bool coefsAtTimeScale = false;
    // Progress.
    uint8_t active = 0;
    int32_t stage = kAttack;

    // Per-sample step fraction (units of 2^-32) for a time value at the current time scale.
    int32_t coefficient(int32_t v) const {
        const long double x = v * 0.00392156862745098;
        const long double c = timeScale * 67108864.0L / (1 + 5000 * x * x * x * x) + 0.5L;
        return static_cast<int32_t>(c < 67108864.0L ? c : 67108864.0L);
    }

    void setSampleRate(float rate) {
        sampleRate = rate;
        timeScale = 48000 / rate;
        coefsAtTimeScale = false;
    }

    void setAttack(int32_t v) {
        attack = v;
        coefs[kAttack] = coefficient(v);
    }

    void setDecay(int32_t v) {
        decay = v;
        coefs[kDecay] = coefs[kSustain] = coefficient(v);
    }

    void setRelease(int32_t v) {
        catchUp();
        release = v;
        coefs[kRelease] = coefficient(v);
    }

    void setSustain(int32_t v) {
        const int32_t s = (v & 255) << 22;
        targets[kDecay] = targets[kSustain] = thresholds[kDecay] = s;
    }

    void retime(float keyScale) {
        const auto scale = static_cast<float>(48000 / static_cast<long double>(sampleRate) * keyScale);
        // Every note event retimes every voice; most keep their scale, and so their coefficients.
        if (scale == timeScale && coefsAtTimeScale) {
            catchUp();
            return;
        }
        timeScale = scale;
        coefs[kAttack] = coefficient(attack);
        coefs[kDecay] = coefs[kSustain] = coefficient(decay);
        catchUp();
        coefs[kRelease] = coefficient(release);
        coefsAtTimeScale = true;
        idleCount = 0;
    }

    void gateOn() {
        active = 1;
        stage = kAttack;
        catchUp();
        idleCount = 0;
    }

    void startRelease() {
        stage = kRelease;
        idleCount = 0;
    }

    void stop() {
        active = 0;
        level = 0;
        stage = kRelease;
        idleCount = 0;
    }

    void tick() {
        if (advance(level, stage)) active = 1;
        else stop();
    }

    // Ticks an active envelope for up to count frames, handing each tick's level to use(frame, level), and
    // stops with the tick that finishes it; returns the ticks made. Level and stage stay in registers meanwhile.
    template <typename Use>
    int32_t tickWhileActive(int32_t count, Use&& use) {
        Stretch stretch(*this);
        if (stretch.holds()) stretch.hold(count, use);
        stretch.tickAttack(count, use);
        if (stretch.settled) stretch.tickSettled(count, use);
        while (stretch.ticks < count && stretch.goesOn()) stretch.tick(use);
        return stretch.finish();
    }

    // The same for two envelopes side by side, so that their dependency chains overlap; each stretch ends as it
    // would alone. The ticks made go to made[0] and made[1].
    template <typename UseA, typename UseB>
    static void tickWhileActive(Envelope& a, Envelope& b, int32_t count, UseA&& useA, UseB&& useB, int32_t made[2]) {
        Stretch first(a), second(b);
        if (first.holds()) first.hold(count, useA);
        if (second.holds()) second.hold(count, useB);
        Stretch::tickAttack(first, second, count, useA, useB);
        first.tickAttack(count, useA);
        second.tickAttack(count, useB);
        if (first.settled && second.settled) Stretch::tickSettled(first, second, count, useA, useB);
        if (first.settled) first.tickSettled(count, useA);
        if (second.settled) second.tickSettled(count, useB);
        while (first.ticks < count && second.ticks < count && first.goesOn() && second.goesOn()) {
            first.tick(useA);
            second.tick(useB);
        }
        while (first.ticks < count && first.goesOn()) first.tick(useA);
        while (second.ticks < count && second.goesOn()) second.tick(useB);
        made[0] = first.finish();
        made[1] = second.finish();
    }

    // kCount active, settled envelopes side by side, so that their chains of dependencies overlap, up to count
    // ticks or the tick that finishes one of them; tick i's level goes to rows[n][i]. Returns the ticks made: none
    // unless every envelope is active and settled, and none when one holds its level, which needs no steps.
    template <int kCount>
    static int32_t tickSettledSideBySide(Envelope* const envelopes[kCount], int32_t count,
                                         int32_t* const rows[kCount]) {
        if (count <= 0) return 0;
        int32_t level[kCount], stage[kCount], target[kCount], coef[kCount], handOver[kCount];
        int32_t* row[kCount];
        for (int n = 0; n < kCount; ++n) {
            const Stretch s(*envelopes[n]);
            if (!s.settled || s.finished || s.holds()) return 0;
            level[n] = s.level, stage[n] = s.stage, target[n] = s.target, coef[n] = s.coef;
            handOver[n] = envelopes[n]->thresholds[kDecay];
            row[n] = rows[n];
        }
        int32_t i = 0;
        bool finished = false;
        do {
#pragma GCC unroll 8
            for (int n = 0; n < kCount; ++n) {
                level[n] = stepToward(level[n], target[n], coef[n]);
                stage[n] += stage[n] == kDecay && ((level[n] ^ handOver[n]) & kHandOverBand) == 0;
                const bool ends = level[n] < kFinishLevel;
                finished |= ends;
                row[n][i] = ends ? 0 : level[n];
            }
        } while (++i < count && !finished);
        for (int n = 0; n < kCount; ++n) {
            Envelope& e = *envelopes[n];
            e.level = level[n];
            e.stage = stage[n];
            if (level[n] < kFinishLevel) e.stop();
        }
        return i;
    }

    // Counts silent frames; the count is settled at a full 2^32 frames before it would overflow.
    void idleTicks(uint32_t frames) {
        while (frames >= 0xFFFFFFFF - idleCount) {
            frames -= 0xFFFFFFFF - idleCount;
            applyRelease(4294967296.0f);
            idleCount = 0;
        }
        idleCount += frames;
    }

private:
    // Ticks with level and stage in locals, written back by finish(). From the decay on, a stage steps toward the
    // sustain level at the decay's rate (the stages share their target and rate), and no tick goes back, so there
    // the target and rate stay in locals too, off the level's chain of dependencies: such a stretch is settled.
    // The attack's ticks take its own target and rate the same way, up to the hand-over.
    struct Stretch {
        Envelope& envelope;
        int32_t level, stage, ticks = 0;
        bool finished;
        bool settled;
        int32_t target, coef;

        explicit Stretch(Envelope& e) : envelope(e), level(e.level), stage(e.stage), finished(!e.active) { settle(); }
        void settle() {
            const Envelope& e = envelope;
            settled = stage >= kSustain || (stage == kDecay && e.targets[kDecay] == e.targets[kSustain] &&
                                            e.coefs[kDecay] == e.coefs[kSustain]);
            target = e.targets[stage & 3];
            coef = e.coefs[stage & 3];
        }
        bool goesOn() const { return !finished; }
        // Whether every tick from here leaves the level as it is and goes on: a level at its step's fixed point,
        // past the decay, does so for good. Such a stretch needs no steps.
        bool holds() const {
            return stage >= kSustain && !finished && stepToward(level, target, coef) == level &&
                   !hasFinished(level, stage);
        }
        template <typename Use>
        void hold(int32_t count, Use& use) {
            while (ticks < count) use(ticks++, level);
        }
        // A settled tick, as advance gives it: the decay hands over to the sustain inside the band.
        void stepSettled(int32_t handOver) {
            level = stepToward(level, target, coef);
            stage += stage == kDecay && ((level ^ handOver) & kHandOverBand) == 0;
            finished = level < kFinishLevel;
        }
        // An attack's tick, as advance gives it.
        void stepAttack() {
            level = stepToward(level, target, coef);
            if (level > kAttackEnd) level = kAttackEnd;
            if (((level ^ kAttackEnd) & kHandOverBand) == 0) stage = kDecay;
            finished = hasFinished(level, stage);
        }
        bool attacks(int32_t count) const {
            return ticks < count && !finished && stage == kAttack && envelope.thresholds[kAttack] == kAttackEnd;
        }
        template <typename Use>
        void tick(Use& use) {
            if (settled) stepSettled(envelope.thresholds[kDecay]);
            else finished = !envelope.advance(level, stage);
            use(ticks++, finished ? 0 : level);
        }
        // Attack ticks up to count, the hand-over or the tick that finishes, in a loop that tests nothing else.
        template <typename Use>
        void tickAttack(int32_t count, Use& use) {
            if (!attacks(count)) return;
            do {
                stepAttack();
                use(ticks++, finished ? 0 : level);
            } while (ticks < count && !finished && stage == kAttack);
            if (stage != kAttack) settle();
        }
        // The same for two stretches side by side, while both attack.
        template <typename UseA, typename UseB>
        static void tickAttack(Stretch& a, Stretch& b, int32_t count, UseA& useA, UseB& useB) {
            if (!a.attacks(count) || !b.attacks(count)) return;
            do {
                a.stepAttack();
                b.stepAttack();
                useA(a.ticks++, a.finished ? 0 : a.level);
                useB(b.ticks++, b.finished ? 0 : b.level);
            } while (a.ticks < count && b.ticks < count && !(a.finished | b.finished) &&
                     (a.stage | b.stage) == kAttack);
            if (a.stage != kAttack) a.settle();
            if (b.stage != kAttack) b.settle();
        }
        // Settled ticks up to count or the one that finishes.
        template <typename Use>
        void tickSettled(int32_t count, Use& use) {
            const int32_t handOver = envelope.thresholds[kDecay];
            while (ticks < count && !finished) {
                stepSettled(handOver);
                use(ticks++, finished ? 0 : level);
            }
        }
        // The same for two settled stretches side by side, up to the tick that finishes either.
        template <typename UseA, typename UseB>
        static void tickSettled(Stretch& a, Stretch& b, int32_t count, UseA& useA, UseB& useB) {
            const int32_t handOverA = a.envelope.thresholds[kDecay], handOverB = b.envelope.thresholds[kDecay];
            while (a.ticks < count && b.ticks < count && !(a.finished | b.finished)) {
                a.stepSettled(handOverA);
                b.stepSettled(handOverB);
                useA(a.ticks++, a.finished ? 0 : a.level);
                useB(b.ticks++, b.finished ? 0 : b.level);
            }
        }
        int32_t finish() {
            if (ticks == 0) return 0;
            envelope.level = level;
            envelope.stage = stage;
            if (finished) envelope.stop();
            return ticks;
        }
    };

    static int32_t stepToward(int32_t l, int32_t target, int32_t coef) { return l + mulHi(target - l, coef); }
    static bool hasFinished(int32_t l, int32_t s) { return l < kFinishLevel && s != kAttack; }

    // One tick of level l at stage s; false once the envelope has finished.
    bool advance(int32_t& l, int32_t& s) const {
        l = stepToward(l, targets[s], coefs[s]);
        // An attack restarted inside the hand-over band may step past full scale: it hands over there.
        if (s == kAttack && l > kAttackEnd) l = kAttackEnd;
        if (s < kSustain && ((l ^ thresholds[s]) & kHandOverBand) == 0) ++s;
        return !hasFinished(l, s);
    }

    // Applies the release decay of the samples skipped while the voice was silent.
    void catchUp() {
        if (idleCount != 0) applyRelease(static_cast<float>(idleCount));
        idleCount = 0;
    }

    void applyRelease(float samples) {
        const float base = static_cast<float>(1 - coefs[kRelease] * (1.0L / 4294967296.0L));
        level = static_cast<int32_t>(static_cast<long double>(power(base, samples)) * level);
    }
};
