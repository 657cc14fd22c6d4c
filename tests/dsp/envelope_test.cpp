#include <gtest/gtest.h>

#include "dsp/envelope.h"

namespace {

Envelope makeEnvelope(int attack, int decay, int sustain, int release) {
    Envelope e;
    e.setSampleRate(48000);
    e.setAttack(attack);
    e.setDecay(decay);
    e.setSustain(sustain);
    e.setRelease(release);
    return e;
}

}  // namespace

TEST(Envelope, StageCoefficientsAt48k) {
    const struct {
        int value;
        int32_t coefficient;
    } rows[] = {{0, 67108864}, {64, 3220283}, {128, 210749}, {255, 13419}};
    for (const auto& row : rows) {
        const Envelope e = makeEnvelope(row.value, row.value, 0, row.value);
        EXPECT_EQ(e.coefs[Envelope::kAttack], row.coefficient) << "value " << row.value;
        EXPECT_EQ(e.coefs[Envelope::kSustain], row.coefficient) << "value " << row.value;
        EXPECT_EQ(e.coefs[Envelope::kRelease], row.coefficient) << "value " << row.value;
    }
}

TEST(Envelope, FastAttackHandsOverAfterAbout99Samples) {
    Envelope e = makeEnvelope(0, 64, 128, 48);
    e.gateOn();
    int samples = 0;
    while (e.stage == Envelope::kAttack && samples < 1000) {
        e.tick();
        ++samples;
    }
    EXPECT_NEAR(samples, 99, 2);
    EXPECT_LT(e.level, 0x3F440000);
    EXPECT_EQ(e.stage, Envelope::kDecay);
}

TEST(Envelope, FullSustainPassesStraightThroughDecay) {
    Envelope e = makeEnvelope(0, 64, 255, 48);
    e.gateOn();
    while (e.stage == Envelope::kAttack) e.tick();
    e.tick();
    EXPECT_EQ(e.stage, Envelope::kSustain);
}

TEST(Envelope, AttackRestartedNearFullScaleNeverPassesIt) {
    Envelope e = makeEnvelope(0, 0, 255, 48);
    e.gateOn();
    for (int i = 0; i < 2000; ++i) e.tick();
    e.gateOn();
    for (int i = 0; i < 2000; ++i) {
        e.tick();
        ASSERT_LE(e.level, 0x3FFFFFFF) << "sample " << i;
    }
    EXPECT_EQ(e.stage, Envelope::kSustain);
}

TEST(Envelope, IdleCatchUpMatchesSteppingTheRelease) {
    for (int samples : {1, 100, 5000}) {
        Envelope stepped = makeEnvelope(0, 64, 200, 128);
        stepped.gateOn();
        for (int i = 0; i < 400; ++i) stepped.tick();
        stepped.startRelease();
        Envelope idle = stepped;
        for (int i = 0; i < samples; ++i) stepped.tick();
        idle.idleTicks(samples);
        ASSERT_EQ(stepped.active, 1);
        idle.gateOn();
        EXPECT_NEAR(idle.level, stepped.level, 2e-4 * stepped.level + samples) << samples << " samples";
    }
}

TEST(Envelope, IdleCountSettlesAtTwoToThe32Frames) {
    // Frame by frame, the count settles a full 2^32 frames of release when it reaches 2^32 - 1, then restarts.
    constexpr uint32_t kStart = 0xFFFFFFF0u, kToSettle = 0xFFFFFFFFu - kStart;
    for (const uint32_t frames : {1u, 14u, 15u, 16u, 0xFFFFFFFFu}) {
        Envelope whole = makeEnvelope(0, 64, 200, 48);
        whole.level = 0x30000000;
        whole.startRelease();
        whole.idleCount = kStart;
        Envelope split = whole;
        whole.idleTicks(frames);
        split.idleTicks(1);
        split.idleTicks(frames - 1);
        EXPECT_EQ(whole.idleCount, frames < kToSettle ? kStart + frames : frames - kToSettle) << frames;
        EXPECT_EQ(whole.level < 0x30000000, frames >= kToSettle) << frames;
        EXPECT_EQ(split.idleCount, whole.idleCount) << frames;
        EXPECT_EQ(split.level, whole.level) << frames;
    }
}

TEST(Envelope, ReleaseChangeWhileIdleAppliesTheOldRelease) {
    Envelope a = makeEnvelope(0, 64, 200, 48);
    a.level = 0x30000000;
    a.startRelease();
    a.idleTicks(3000);
    Envelope b = a;
    a.setRelease(255);
    b.gateOn();
    EXPECT_EQ(a.level, b.level);
    EXPECT_LT(a.level, 0x30000000 / 4);
}

TEST(Envelope, FinishesBelowTheFloorAfterRelease) {
    Envelope e = makeEnvelope(0, 0, 128, 0);
    e.gateOn();
    for (int i = 0; i < 300; ++i) e.tick();
    e.startRelease();
    int samples = 0;
    while (e.active && samples < 100000) {
        e.tick();
        ++samples;
    }
    EXPECT_EQ(e.active, 0);
    EXPECT_EQ(e.level, 0);
    EXPECT_GT(samples, 64 * 5);
}

// A stretch of ticks gives the levels and leaves the state that tick after tick does, through every stage,
// the release and the finishing tick, in stretches that end anywhere.
TEST(Envelope, StretchOfTicksMatchesSingleTicks) {
    const int settings[][4] = {{0, 0, 0, 0}, {10, 40, 128, 20}, {90, 120, 200, 60}, {3, 255, 255, 1}};
    for (const auto& s : settings) {
        Envelope stretch = makeEnvelope(s[0], s[1], s[2], s[3]), single = stretch;
        stretch.gateOn();
        single.gateOn();
        for (int block = 0; block < 400 && single.active; ++block) {
            if (block == 150) {
                stretch.startRelease();
                single.startRelease();
            }
            int32_t levels[97];
            const int32_t count = 1 + block * 13 % 97;
            const int32_t made = stretch.tickWhileActive(count, [&](int32_t i, int32_t level) { levels[i] = level; });
            int32_t expected = 0;
            for (; expected < count && single.active; ++expected) {
                single.tick();
                ASSERT_EQ(levels[expected], single.level) << s[0] << " block " << block << " tick " << expected;
            }
            ASSERT_EQ(made, expected);
            ASSERT_EQ(stretch.level, single.level);
            ASSERT_EQ(stretch.stage, single.stage);
            ASSERT_EQ(stretch.active, single.active);
        }
        EXPECT_FALSE(single.active) << "the release finishes";
    }
}

// Two envelopes side by side give what each gives alone, also when one finishes first or is not active, and
// when one or both hold a sustain level that no longer changes while the other moves.
TEST(Envelope, PairOfStretchesMatchesSingleTicks) {
    const int releases[][2] = {{40, 100}, {700, 900}, {900, 700}};
    for (const auto& release : releases) {
        Envelope pair[2] = {makeEnvelope(5, 30, 100, 8), makeEnvelope(40, 20, 220, 70)};
        Envelope single[2] = {pair[0], pair[1]};
        for (int n = 0; n < 2; ++n) {
            pair[n].gateOn();
            single[n].gateOn();
        }
        int heldBlocks[2] = {0, 0};
        for (int block = 0; block < 1600 && (single[0].active || single[1].active); ++block) {
            for (int n = 0; n < 2; ++n)
                if (block == release[n]) {
                    pair[n].startRelease();
                    single[n].startRelease();
                }
            int32_t levels[2][97], made[2];
            const int32_t count = 1 + block * 13 % 97;
            const int32_t before[2] = {pair[0].level, pair[1].level};
            Envelope::tickWhileActive(
                pair[0], pair[1], count, [&](int32_t i, int32_t level) { levels[0][i] = level; },
                [&](int32_t i, int32_t level) { levels[1][i] = level; }, made);
            for (int n = 0; n < 2; ++n) {
                int32_t expected = 0;
                for (; expected < count && single[n].active; ++expected) {
                    single[n].tick();
                    ASSERT_EQ(levels[n][expected], single[n].level) << n << " block " << block << " tick " << expected;
                }
                ASSERT_EQ(made[n], expected);
                ASSERT_EQ(pair[n].level, single[n].level);
                ASSERT_EQ(pair[n].stage, single[n].stage);
                ASSERT_EQ(pair[n].active, single[n].active);
                if (pair[n].active && pair[n].level == before[n] && block < release[n]) ++heldBlocks[n];
            }
        }
        EXPECT_FALSE(single[0].active || single[1].active);
        if (release[0] > 100) {
            EXPECT_GT(heldBlocks[0], 0) << "the first level comes to hold";
            EXPECT_GT(heldBlocks[1], 0) << "the second level comes to hold";
        }
    }
}

// Settled envelopes side by side give what each gives alone up to the tick that finishes one of them, in the
// decay, the sustain and the release; none tick while one still attacks, holds its level or has finished.
TEST(Envelope, SettledSideBySideMatchesSingleTicks) {
    constexpr int kCount = 3;
    Envelope together[kCount] = {makeEnvelope(0, 60, 100, 20), makeEnvelope(0, 90, 30, 50),
                                 makeEnvelope(0, 30, 200, 9)};
    Envelope single[kCount] = {together[0], together[1], together[2]};
    for (int n = 0; n < kCount; ++n) {
        together[n].gateOn();
        single[n].gateOn();
    }
    Envelope* envelopes[kCount] = {&together[0], &together[1], &together[2]};
    int32_t levels[kCount][97];
    int32_t* rows[kCount] = {levels[0], levels[1], levels[2]};
    int sideBySide = 0, finishedSideBySide = 0;
    for (int block = 0; block < 4000 && (single[0].active || single[1].active || single[2].active); ++block) {
        if (block == 1500)
            for (int n = 0; n < kCount; ++n) {
                together[n].startRelease();
                single[n].startRelease();
            }
        const int32_t count = 1 + block * 13 % 97;
        int32_t made[kCount];
        const int32_t ticks = Envelope::tickSettledSideBySide<kCount>(envelopes, count, rows);
        sideBySide += ticks > 0;
        for (int n = 0; n < kCount; ++n) {
            // Where they do not tick side by side, one at a time.
            made[n] =
                ticks > 0 ? ticks : together[n].tickWhileActive(count, [&](int32_t i, int32_t l) { levels[n][i] = l; });
            finishedSideBySide += ticks > 0 && !together[n].active;
            for (int32_t i = 0; i < made[n]; ++i) {
                single[n].tick();
                ASSERT_EQ(levels[n][i], single[n].level) << n << " block " << block << " tick " << i;
            }
            ASSERT_EQ(together[n].level, single[n].level) << n << " block " << block;
            ASSERT_EQ(together[n].stage, single[n].stage) << n << " block " << block;
            ASSERT_EQ(together[n].active, single[n].active) << n << " block " << block;
        }
    }
    EXPECT_GT(sideBySide, 20);
    EXPECT_EQ(finishedSideBySide, 1) << "the first to finish does so side by side";
    EXPECT_FALSE(single[0].active || single[1].active || single[2].active);
}
