/*
 * Renders single synthesiser voices through a fixture and compares samples and internal fields
 * with expected values. A test builds a voice from a patch, often strikes a note, then renders
 * frames or changes parameters with applyVoiceParameter. The last argument of that call asks for
 * smoothing: on a sounding voice the change becomes an entry in a linked list that frame() glides
 * towards its target, while a silent voice takes the value at once. The order of strike, change
 * and frame therefore decides what each check sees.
 */
#include <gtest/gtest.h>

#include <memory>

#include "voice_fixture.h"

using namespace param;

namespace {

// Works on a copy of kSquarePatch, so a test lists just the parameters it depends on. Pairs apply
// in order, a repeated index keeps its last value, and the index is not range checked.
std::array<int, kVoiceParamCount> patchWith(std::initializer_list<std::pair<int, int>> changes) {
    auto patch = kSquarePatch;
    for (const auto& [index, value] : changes) patch[index] = value;
    return patch;
}

}  // namespace

TEST(Voice, BothOscillatorsOffIsSilentWhileSourcesRun) {
    VoiceFixture f(patchWith({{kOscAWaveform, 0}, {kOscBWaveform, 0}, {kMixerNoise, 0}, {kAmpModulatorSelect, 1}}));
    f.strike(60);
    const uint32_t phase = f.voice.modA.phase;
    for (int i = 0; i < 1000; ++i) {
        const auto out = f.frame();
        ASSERT_EQ(out[0], 0);
        ASSERT_EQ(out[1], 0);
    }
    // A stopped voice would be silent too, so the envelope level and the modulator phase show that
    // the sources kept advancing.
    EXPECT_GT(f.voice.envA.level, 0x20000000);
    EXPECT_NE(f.voice.modA.phase, phase);
}

TEST(Voice, PitchOffsetSaturatesJustUnder32Semitones) {
    VoiceFixture f(patchWith({{kPitchEnvelopeSelect, 3}, {kPitchEnvelopeDepth, 255}}));
    f.strike(30);
    Voice& v = f.voice;
    // Both envelopes near 2^30 at the largest depth push the offset to its limit. With 64 table
    // steps per semitone that limit is 32 * 64 - 1 = 2047.
    v.envA.level = v.envB.level = 0x3FFFFFFF;
    v.envA.active = v.envB.active = 0;  // hold the levels
    int32_t out[2] = {};
    renderVoiceSample(v, f.tables, 0, out);
    EXPECT_EQ(v.oscA.increment, pitchRatio(f.tables, 2047) * v.pitchTarget * v.octaveFactor);
}

TEST(Voice, PanExtremes) {
    auto render = [](int pan) {
        VoiceFixture f(patchWith({{kPanOutput, pan}}));
        f.strike(60);
        std::array<int32_t, 2> out{};
        for (int i = 0; i < 50; ++i) out = f.frame();
        return out;
    };
    const int32_t y = render(128)[0];
    // A zero sample would satisfy the products below whatever the gains were.
    ASSERT_NE(y, 0);
    const auto left = render(0), right = render(255);
    EXPECT_EQ(left[0], mulQ31(2 * y, 0x3FFFFFFF));
    EXPECT_EQ(left[1], 0);
    // At pan 255 the left channel is not fully closed: its gain 255 << 15 is about 1/128 of the
    // right gain 0x3FFFFFFF. Pan 0 mutes the right channel exactly.
    EXPECT_EQ(right[0], mulQ31(2 * y, 255 << 15));
    EXPECT_EQ(right[1], mulQ31(2 * y, 0x3FFFFFFF));
}

TEST(Voice, RingModWithSilentBPlaysAAlone) {
    // One voice runs oscillator B unheard with ring modulation on, the other has B off. Equal
    // frames mean A passes through unchanged, and the phase check at the end proves that B really
    // ran.
    VoiceFixture ring(patchWith({{kOscBWaveform, 2}, {kMixerOscB, 0}, {kMixerRingmod, 1}}));
    VoiceFixture plain(patchWith({{kOscBWaveform, 0}}));
    ring.strike(57);
    plain.strike(57);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(ring.frame(), plain.frame()) << "sample " << i;
    EXPECT_NE(ring.voice.oscB.phase, 0.0f);
}

TEST(Voice, GateAmplitudeSoundsUntilItsLevelFades) {
    VoiceFixture f(patchWith({{kAmpEnvelopeSelect, 0}}));
    f.strike(60);
    for (int i = 0; i < 100; ++i) f.frame();
    f.voice.gate = 0;
    int samples = 0;
    // The cap keeps a voice that never fades from hanging the test; reaching it fails the second
    // check.
    while (isVoiceSounding(f.voice) && samples < 100000) {
        f.frame();
        ++samples;
    }
    EXPECT_GT(samples, 1000);
    EXPECT_LT(samples, 100000);
    EXPECT_EQ(f.voice.gateLevel, 0);
}

TEST(VoiceParameters, DetuneZeroIsUnity) {
    VoiceFixture f;
    applyVoiceParameter(f.voice, f.tables, kOscBCoarseTune, 31, false);
    applyVoiceParameter(f.voice, f.tables, kOscBFineTune, 32, false);
    EXPECT_EQ(f.voice.detuneIndex, 2080);
    EXPECT_EQ(pitchRatio(f.tables, f.voice.detuneIndex - 2080), 1.0f);
}

// Instrument files carry raw bytes, so a value past a parameter's steps reaches the voice.
TEST(VoiceParameters, BytesAboveTheTopStepPlayAsTheTopStep) {
    VoiceFixture f;
    applyVoiceParameter(f.voice, f.tables, kOscBFineTune, 63, false);
    // Byte 255 becomes coarse step 63, giving 63 * 64 + 63 = 4095. Measured from the centre 2080
    // that is an offset of 2015, which must still fall inside the ratio table.
    applyVoiceParameter(f.voice, f.tables, kOscBCoarseTune, 255, false);
    EXPECT_EQ(f.voice.detuneIndex, (63 << 6) | 63);
    EXPECT_LT(f.voice.detuneIndex - 2080 + kPitchRatioCentre, kPitchRatioCount);
    applyVoiceParameter(f.voice, f.tables, kFilterKeytrack, 255, false);
    EXPECT_EQ(f.voice.filterKeytrack, 16);
    for (const int index : {kEnvAKeytrack, kEnvBKeytrack, kModAKeytrack, kModBKeytrack})
        applyVoiceParameter(f.voice, f.tables, index, 255, false);
    EXPECT_EQ(f.voice.envKeyScaleA, 1.0f);
    EXPECT_EQ(f.voice.envKeyScaleB, 1.0f);
    EXPECT_EQ(f.voice.modKeyScaleA, 1.0f);
    EXPECT_EQ(f.voice.modKeyScaleB, 1.0f);
}

TEST(VoiceParameters, ContinuousValues) {
    // The member pointer lets a row name the field it checks. Rows sit at the ends and odd spots
    // of the mappings: the pitch modulator depth has two centre values, 127 and 128, that both
    // give 0, and shaper depth sets two fields, of which the limit is still 0 at value 32.
    const struct {
        int index;
        int value;
        int32_t Voice::*field;
        int32_t expected;
    } rows[] = {
        {kAmpOutput, 255, &Voice::outputLevel, 255 << 23},
        {kPitchModulatorDepth, 0, &Voice::pitchModDepth, INT32_MIN},
        {kPitchModulatorDepth, 127, &Voice::pitchModDepth, 0},
        {kPitchModulatorDepth, 128, &Voice::pitchModDepth, 0},
        {kPitchEnvelopeDepth, 0, &Voice::pitchEnvDepth, INT32_MIN},
        {kPitchEnvelopeDepth, 255, &Voice::pitchEnvDepth, 127 << 24},
        {kFilterFrequency, 255, &Voice::cutoff, 65535},
        {kFilterResonance, 0, &Voice::resonance, 2019305101},
        {kFilterKeytrack, 0, &Voice::filterKeytrack, -16},
        {kFilterKeytrack, 8, &Voice::filterKeytrack, 16},
        {kShaperDepth, 0, &Voice::shaperDepth, 0},
        {kShaperDepth, 128, &Voice::shaperDepth, 1 << 29},
        {kShaperDepth, 128, &Voice::shaperLimit, 1 << 27},
        {kShaperDepth, 32, &Voice::shaperLimit, 0},
    };
    for (const auto& row : rows) {
        VoiceFixture f;
        applyVoiceParameter(f.voice, f.tables, row.index, row.value, false);
        EXPECT_EQ(f.voice.*row.field, row.expected) << "parameter " << row.index << " value " << row.value;
    }
}

TEST(VoiceParameters, GlideAtLowRatesStopsAtOneStep) {
    auto tables = std::make_unique<RateTables>();
    // At 8000 Hz the coefficient is held at 1, which covers the whole distance in one sample; a
    // larger one would overshoot. INT32_MAX is the closest fixed-point value to 1.
    buildRateTables(*tables, 8000);
    VoiceFixture f;
    applyVoiceParameter(f.voice, *tables, kGlideRate, 255, false);
    EXPECT_EQ(f.voice.glideCoef, 1.0f);
    EXPECT_EQ(f.voice.keyGlideCoef, INT32_MAX);
    applyVoiceParameter(f.voice, f.tables, kGlideRate, 255, false);
    EXPECT_LT(f.voice.glideCoef, 1.0f) << "48 kHz keeps the designed coefficient";
}

TEST(VoiceParameters, SelectsAndSwitches) {
    VoiceFixture f;
    Voice& v = f.voice;
    applyVoiceParameter(v, f.tables, kFilterEnvelopeSelect, 3, false);
    const uint32_t envelopeA = routing::bit(routing::kCutoff, routing::kEnvelopeA);
    const uint32_t envelopeB = routing::bit(routing::kCutoff, routing::kEnvelopeB);
    EXPECT_EQ(v.routing & (envelopeA | envelopeB), envelopeA | envelopeB);
    // Value 3 routes both envelopes and 2 just B, so a new selection has to clear bits the old one
    // set.
    applyVoiceParameter(v, f.tables, kFilterEnvelopeSelect, 2, false);
    EXPECT_EQ(v.routing & (envelopeA | envelopeB), envelopeB);
    applyVoiceParameter(v, f.tables, kOscSyncMode, 1, false);
    // A synced oscillator watches the other's wrapped flag through a pointer into the same Voice,
    // which relies on that object staying in place. A mode change must also clear the opposite
    // pointer.
    EXPECT_EQ(v.oscB.syncSource, &v.oscA.wrapped);
    EXPECT_EQ(v.oscA.syncSource, nullptr);
    applyVoiceParameter(v, f.tables, kOscSyncMode, 2, false);
    EXPECT_EQ(v.oscA.syncSource, &v.oscB.wrapped);
    EXPECT_EQ(v.oscB.syncSource, nullptr);
    const float ranges[] = {0.25f, 0.5f, 1, 2, 4};
    for (int value = 0; value < 5; ++value) {
        applyVoiceParameter(v, f.tables, kRange, value, false);
        EXPECT_EQ(v.octaveFactor, ranges[value]) << "range " << value;
    }
}

TEST(Smoothing, SilentVoiceIsWrittenAtOnce) {
    VoiceFixture f;
    applyVoiceParameter(f.voice, f.tables, kFilterFrequency, 200, true);
    EXPECT_EQ(f.voice.cutoff, 200 * 257);
    EXPECT_EQ(f.voice.smoothing.head, nullptr);
}

TEST(Smoothing, EqualValueMakesNoEntry) {
    VoiceFixture f;
    f.strike(60);
    applyVoiceParameter(f.voice, f.tables, kAmpOutput, 255, true);
    EXPECT_EQ(f.voice.smoothing.head, nullptr);
}

TEST(Smoothing, RepeatedChangesRetargetOneEntry) {
    VoiceFixture f;
    f.strike(60);
    applyVoiceParameter(f.voice, f.tables, kFilterFrequency, 100, true);
    // The change waits in its entry until a frame is rendered.
    EXPECT_EQ(f.voice.cutoff, 0);
    applyVoiceParameter(f.voice, f.tables, kFilterFrequency, 200, true);
    SmoothingEntry* entry = f.voice.smoothing.head;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->next, nullptr);
    EXPECT_EQ(entry->target, 200 * 257);
    for (int i = 0; i < 40000; ++i) f.frame();
    EXPECT_NEAR(f.voice.cutoff, 200 * 257, 5);  // the float glide may rest just below its target
    // An entry outlasts its glide: coming to rest near the target does not unlink it.
    EXPECT_NE(f.voice.smoothing.head, nullptr);
}

TEST(Smoothing, EntriesKeepCreationOrder) {
    VoiceFixture f;
    f.strike(60);
    applyVoiceParameter(f.voice, f.tables, kFilterFrequency, 100, true);
    applyVoiceParameter(f.voice, f.tables, kPanOutput, 10, true);
    applyVoiceParameter(f.voice, f.tables, kAmpOutput, 10, true);
    const int32_t* expected[] = {&f.voice.cutoff, &f.voice.panPosition, &f.voice.outputLevel};
    const SmoothingEntry* entry = f.voice.smoothing.head;
    for (const int32_t* field : expected) {
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->field, field);
        entry = entry->next;
    }
    EXPECT_EQ(entry, nullptr);
}

TEST(Smoothing, UnsmoothedWriteEndsTheEntryWithTheExactValue) {
    VoiceFixture f;
    f.strike(60);
    applyVoiceParameter(f.voice, f.tables, kOscAPulseWidth, 20, true);
    for (int i = 0; i < 10; ++i) f.frame();
    // While an entry is gliding, an unsmoothed write leaves the field alone; the next frame stores
    // the exact value and unlinks the entry.
    applyVoiceParameter(f.voice, f.tables, kOscAPulseWidth, 77, false);
    EXPECT_NE(f.voice.pulseWidthA, 77 << 23);
    f.frame();
    EXPECT_EQ(f.voice.pulseWidthA, 77 << 23);
    EXPECT_EQ(f.voice.smoothing.head, nullptr);
}

TEST(Smoothing, AllDestinationsFitThePool) {
    VoiceFixture f;
    f.strike(60);
    const int destinations[] = {
        kAmpOutput,           kAmpModulatorDepth,    kPanOutput,          kPanModulatorDepth,   kPitchEnvelopeDepth,
        kPitchModulatorDepth, kOscAPulseWidth,       kWidthEnvelopeDepth, kWidthModulatorDepth, kOscBPulseWidth,
        kDetuneEnvelopeDepth, kDetuneModulatorDepth, kMixerNoise,         kFilterFrequency,     kFilterResonance,
        kFilterEnvelopeDepth, kFilterModulatorDepth, kShaperFrequency,    kShaperResonance};
    // The exclusive-or with 0x55 makes each value differ from the patch, so no change is dropped
    // as equal and every parameter listed needs its own entry.
    for (int index : destinations) applyVoiceParameter(f.voice, f.tables, index, kSquarePatch[index] ^ 0x55, true);
    int entries = 0;
    for (const SmoothingEntry* e = f.voice.smoothing.head; e; e = e->next) ++entries;
    EXPECT_EQ(entries, 19);
    // Disposing needs no frame to settle the glide: the cutoff jumps to its target, 0x55 * 257 =
    // 21845 for a patch value of 0.
    disposeSmoothing(f.voice);
    EXPECT_EQ(f.voice.smoothing.head, nullptr);
    EXPECT_EQ(f.voice.cutoff, (kSquarePatch[kFilterFrequency] ^ 0x55) * 257);
}
