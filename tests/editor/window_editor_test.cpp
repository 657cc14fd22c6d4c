#include <gtest/gtest.h>

#include "synth_editor_fixture.h"

TEST(WindowEditorTest, PumpServicesEveryFifthCallAfterTheFirstDelay) {
    SynthEditorFixture f;
    for (uint8_t note : {60, 64}) f.playNote(note);
    f.startBlock();
    // The first service is due 40 ms after construction, on the pump's own 5 ms clock.
    for (int call = 0; call < 8; ++call) f.editor->pump();
    EXPECT_EQ(f.hostCalls(audioMasterIdle, 0), 0);
    EXPECT_EQ(f.voiceText(), "0");
    f.editor->pump();
    EXPECT_EQ(f.hostCalls(audioMasterIdle, 0), 1);
    EXPECT_EQ(f.voiceText(), "2");
    for (int call = 0; call < 4; ++call) f.editor->pump();
    EXPECT_EQ(f.hostCalls(audioMasterIdle, 0), 1);
    f.editor->pump();
    EXPECT_EQ(f.hostCalls(audioMasterIdle, 0), 2);
}

TEST(WindowEditorTest, IdleDrawsOnlyWhatChangedAndOnlyWhileAlive) {
    SynthEditorFixture f;
    f.editor->idle();
    ASSERT_FALSE(f.canvas().presented.empty());
    EXPECT_EQ(f.canvas().presented.back(), (Rect{0, 0, kEditorWidth, kEditorHeight}));

    f.canvas().presented.clear();
    f.editor->idle();
    EXPECT_TRUE(f.canvas().presented.empty());

    f.plugin->setParameter(param::kPanModulatorSelect, 1.0f);
    f.editor->idle();
    ASSERT_EQ(f.canvas().presented.size(), 1u);
    EXPECT_EQ(f.canvas().presented[0], f.editor->parameterControl(param::kPanModulatorSelect)->rect);

    f.canvas().presented.clear();
    f.editor->rootControl()->alive = false;
    f.plugin->setParameter(param::kPanModulatorSelect, 0.0f);
    f.editor->idle();
    EXPECT_TRUE(f.canvas().presented.empty());
}
