/*
 * Checks how struck and lifted keys map to voices, and what a strike does to the voice it lands
 * on. With a note priority the engine plays voice 0 and keeps the held keys in a stack; in poly
 * mode a counter hands out voices downwards and wraps. A strike goes back to the voice where its
 * note still rings, or else takes a free or released voice before it steals a gated one. Later
 * tests write voice fields by hand, so the order of those writes and the calls matters.
 */
#include <algorithm>
#include <vector>

#include "engine_fixture.h"

namespace {

class MonoTest : public EngineTest {
protected:
    void usePriority(int priority) { setNotelogic(priority); }
    void press(int note) { engine().handleMidiMessage(noteOnMessage(note)); }
    void lift(int note) { engine().handleMidiMessage(noteOffMessage(note)); }
    // Marks the envelopes as past the attack so that a retrigger shows.
    void settle() {
        voice(0).envA.stage = Envelope::kSustain;
        voice(0).envB.stage = Envelope::kSustain;
    }
};

}  // namespace

// Each priority picks its note from the held keys, moves legato between them without retriggering,
// and releases the voice with the last key.
TEST_F(MonoTest, PriorityPicksTheNoteAndMovesLegato) {
    // A positive key is pressed, a negative one lifted; each step names the note then sounding.
    struct Step {
        int key;
        float note;
    };
    const struct {
        const char* name;
        int priority;
        std::vector<Step> steps;
    } rows[] = {
        {"lowest", NoteBookkeeping::kLowest, {{60, 60}, {64, 60}, {-60, 64}}},
        {"highest", NoteBookkeeping::kHighest, {{64, 64}, {72, 72}, {60, 72}, {-72, 64}}},
        {"newest", NoteBookkeeping::kNewest, {{60, 60}, {64, 64}, {67, 67}, {-64, 67}, {-67, 60}}},
        {"oldest", NoteBookkeeping::kOldest, {{64, 64}, {72, 64}, {60, 64}, {-64, 72}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh engine per row keeps held keys and gate from carrying over. The priority has to
        // be set again, as it went with the old engine.
        ownedEngine = std::make_unique<SynthEngine>();
        usePriority(row.priority);
        std::vector<int> held;
        for (const Step& step : row.steps) {
            SCOPED_TRACE(step.key);
            if (step.key > 0) {
                press(step.key);
                held.push_back(step.key);
            } else {
                lift(-step.key);
                held.erase(std::find(held.begin(), held.end(), -step.key));
            }
            EXPECT_EQ(engine().voiceNote(0), step.note);
            EXPECT_TRUE(engine().isVoiceGateOn(0));
            // The first key opens a closed gate and so starts the attack; at later steps a stage
            // other than sustain means a retrigger.
            const bool firstKey = step.key > 0 && held.size() == 1;
            if (!firstKey) {
                EXPECT_EQ(voice(0).envA.stage, Envelope::kSustain) << "retriggered";
            }
            settle();
            ASSERT_EQ(engine().notes().heldCount, static_cast<int>(held.size()));
            // Positions count from 1 in the order of striking, and 0 marks a key that is not held.
            // Lifting a key closes the gap: in the newest row, 67 moves from 3 to 2 when 64 goes.
            for (size_t i = 0; i < held.size(); ++i)
                EXPECT_EQ(engine().notes().heldPosition[held[i]], i + 1) << "key " << held[i];
        }
        for (int key : held) lift(key);
        EXPECT_FALSE(engine().isVoiceGateOn(0));
        EXPECT_EQ(voice(0).envA.stage, Envelope::kRelease);
        EXPECT_EQ(engine().notes().heldCount, 0);
    }
}

TEST_F(MonoTest, RepeatedKeyNeedsOneReleasePerStrike) {
    usePriority(NoteBookkeeping::kNewest);
    press(60);
    press(60);
    lift(60);
    EXPECT_TRUE(engine().isVoiceGateOn(0));
    EXPECT_EQ(engine().notes().heldPosition[60], 1);
    lift(60);
    EXPECT_FALSE(engine().isVoiceGateOn(0));
}

TEST_F(MonoTest, ReleaseOfUnstruckKeyReleasesVoiceAgain) {
    usePriority(NoteBookkeeping::kLowest);
    press(60);
    lift(60);
    render(32);
    const int32_t level = voice(0).envA.level;
    // Key 50 was never struck. Its note-off must not take the count below 0, and the release under
    // way must stay at the level already reached rather than jump.
    lift(50);
    EXPECT_EQ(engine().notes().heldCount, 0);
    EXPECT_FALSE(engine().isVoiceGateOn(0));
    EXPECT_EQ(voice(0).envA.stage, Envelope::kRelease);
    EXPECT_EQ(voice(0).envA.level, level);
    EXPECT_EQ(engine().voiceNote(0), 60.0f);
}

TEST_F(MonoTest, FullStackIgnoresFurtherKeys) {
    usePriority(NoteBookkeeping::kNewest);
    // The keys run from 1 to 100 and start over, so the last of the 128 strikes, i = 127, is key
    // 28. Repeated keys take entries too, which is how 100 keys fill the stack.
    for (int i = 0; i < NoteBookkeeping::kHeldCapacity; ++i) press(1 + i % 100);
    EXPECT_EQ(engine().notes().heldCount, 128);
    press(120);
    EXPECT_EQ(engine().notes().heldCount, 128);
    EXPECT_EQ(engine().notes().heldPosition[120], 0);
    EXPECT_EQ(engine().voiceNote(0), 28.0f);
}

TEST_F(EngineTest, PolyStealsByRotatingCounter) {
    // Note logic 5 gives two voices. The counter starts at 0 and steps down with wrap-around, so a
    // takes voice 1 and b voice 0; then c steals 1 from a, and d steals 0 from b.
    setNotelogic(5);
    const int a = 60, b = 62, c = 64, d = 65;
    const struct {
        int note;
        int voice;
    } strikes[] = {{a, 1}, {b, 0}, {c, 1}, {d, 0}};
    for (const auto& strike : strikes) {
        engine().handleMidiMessage(noteOnMessage(strike.note));
        EXPECT_EQ(voiceOf(strike.note), strike.voice) << "note " << strike.note;
        EXPECT_EQ(engine().notes().voiceToNote[strike.voice], strike.note);
        EXPECT_EQ(engine().voiceNote(strike.voice), static_cast<float>(strike.note));
    }
    EXPECT_EQ(voiceOf(a), -1);
    EXPECT_EQ(voiceOf(b), -1);
    EXPECT_EQ(engine().notes().nextVoice, 0);
}

TEST_F(EngineTest, PolyTakesRingingVoiceBeforeStealing) {
    for (int i = 0; i < 8; ++i) engine().handleMidiMessage(noteOnMessage(60 + i));
    render(64);
    EXPECT_EQ(voiceOf(62), 5);
    engine().handleMidiMessage(noteOffMessage(62));
    render(64);
    // The voice must still be in its release here. Had it fallen silent, the next strike would
    // show the choice of a free voice and not of a ringing one.
    ASSERT_TRUE(engine().isVoiceSounding(5));
    engine().handleMidiMessage(noteOnMessage(80));
    EXPECT_EQ(voiceOf(80), 5);
    EXPECT_EQ(voiceOf(62), -1);
    EXPECT_TRUE(engine().isVoiceGateOn(5));
    // With every gate open the counter's neighbour is stolen.
    engine().handleMidiMessage(noteOnMessage(81));
    EXPECT_EQ(voiceOf(81), 0);
}

TEST_F(EngineTest, RingingNoteRetriggersItsOwnVoice) {
    engine().handleMidiMessage(noteOnMessage(60));
    engine().handleMidiMessage(noteOnMessage(62));
    engine().handleMidiMessage(noteOnMessage(64));
    engine().handleMidiMessage(noteOnMessage(65));
    ASSERT_EQ(voiceOf(65), 4);
    render(64);
    engine().handleMidiMessage(noteOffMessage(65));
    render(64);
    ASSERT_TRUE(engine().isVoiceSounding(4));
    const int8_t counter = engine().notes().nextVoice;
    // The counter would have led to voice 3. Since 65 still rings on voice 4, that voice is struck
    // again, the counter stays put and voice 3 stays silent.
    engine().handleMidiMessage(noteOnMessage(65));
    EXPECT_EQ(voiceOf(65), 4);
    EXPECT_TRUE(engine().isVoiceGateOn(4));
    EXPECT_EQ(voice(4).envA.stage, Envelope::kAttack);
    EXPECT_EQ(engine().notes().nextVoice, counter);
    EXPECT_FALSE(engine().isVoiceSounding(3));
}

TEST_F(EngineTest, TriggerCopiesGlideFromLastVoice) {
    engine().programs().program(0).value(param::kGlideSwitch) = 1;
    engine().selectProgram(0);
    engine().handleMidiMessage(noteOnMessage(60));
    voice(7).glideCurrent = 0.01f;
    voice(7).keyGlide = 1234;
    engine().handleMidiMessage(noteOnMessage(72));
    EXPECT_EQ(voiceOf(72), 6);
    EXPECT_EQ(voice(6).glideCurrent, 0.01f);
    EXPECT_EQ(voice(6).keyGlide, 1234);
    EXPECT_EQ(engine().notes().lastVoice, 6);
}

TEST_F(EngineTest, FilterStrikeAndClear) {
    voice(7).filterHigh = voice(7).filterBand = voice(7).shaperDc = 99;
    engine().startVoiceNote(7, 60, true);
    EXPECT_EQ(voice(7).filterHigh, 0);
    EXPECT_EQ(voice(7).filterBand, 0);
    EXPECT_EQ(voice(7).shaperDc, 0);
    // A sounding voice keeps its filter states unless the filter is struck.
    voice(7).filterHigh = voice(7).filterLow = 99;
    engine().startVoiceNote(7, 62, true);
    EXPECT_EQ(voice(7).filterHigh, 99);
    // A pending filter strike loads the band state with 2^26 − 1 and clears the low one, even on a
    // sounding voice, but leaves the high one as it was.
    voice(7).filterTrigger = 1;
    engine().startVoiceNote(7, 64, true);
    EXPECT_EQ(voice(7).filterHigh, 99);
    EXPECT_EQ(voice(7).filterBand, 0x3FFFFFF);
    EXPECT_EQ(voice(7).filterLow, 0);
}

TEST_F(EngineTest, VelocityRouteOffsetsVoiceOnly) {
    struct Row {
        int scale, offset, velocity, stored, expected;
    };
    const Row rows[] = {
        {255, 127, 127, 0, 253},    // (127/64)·(256/255)·127 + 0.5, truncated
        {255, 127, 127, 2, 255},    // limited to steps − 1
        {128, 128, 127, 100, 102},  // the default offset adds 255/127 + 0.5
        {0, 0, 127, 200, 0},        // limited to 0
    };
    engine().setParameterValue(param::kVelocityRoute, 1, 0);
    // Scale 128 takes velocity out, so the third row adds just about 2.5 from the offset, cut to
    // 2, and 100 becomes 102. The strike must offset the voice's copy and leave the value stored
    // in the program alone.
    for (const Row& row : rows) {
        engine().setParameterValue(param::kVelocityScale, row.scale, 0);
        engine().setParameterValue(param::kVelocityOffset, row.offset, 0);
        engine().programs().program(0).value(param::kAmpOutput) = static_cast<uint8_t>(row.stored);
        engine().handleMidiMessage(noteOnMessage(60, row.velocity));
        EXPECT_EQ(voice(7).outputLevel, row.expected << 23) << "scale " << row.scale << " stored " << row.stored;
        EXPECT_EQ(engine().programs().program(0).value(param::kAmpOutput), row.stored);
    }
    // The next trigger reloads the program first, so the offset does not build up.
    engine().setParameterValue(param::kVelocityRoute, 0, 0);
    engine().handleMidiMessage(noteOnMessage(60));
    EXPECT_EQ(voice(7).outputLevel, 200 << 23);
}

TEST_F(EngineTest, GateFollowingVoiceSoundsUntilGateLevelFalls) {
    engine().programs().program(0).value(param::kAmpEnvelopeSelect) = 0;  // amplitude from the gate
    engine().handleMidiMessage(noteOnMessage(60));
    render(256);
    engine().handleMidiMessage(noteOffMessage(60));
    // 0x1FFFFF is the lowest gate level that still counts as sounding; one less is silence.
    voice(7).gateLevel = 0x1FFFFF;
    EXPECT_EQ(engine().countSoundingVoices(), 1);
    voice(7).gateLevel = 0x1FFFFE;
    EXPECT_EQ(engine().countSoundingVoices(), 0);
    EXPECT_EQ(voice(7).active, 1) << "counting retires nothing";
    // Unlike the count, this query retires a voice that it finds silent and clears its gate level
    // and active flag, so the check that active is still 1 has to come before it.
    EXPECT_FALSE(engine().isVoiceSounding(7));
    EXPECT_EQ(voice(7).gateLevel, 0);
    EXPECT_EQ(voice(7).active, 0);
}
