#include <gtest/gtest.h>

#include "editor/button.h"
#include "editor/page_switcher.h"
#include "editor/panel.h"
#include "editor/slider.h"
#include "editor/text_box.h"
#include "editor/toggle.h"
#include "scripted_window.h"

namespace {

using Edits = std::vector<std::pair<char, int32_t>>;

TEST(PanelTest, FixedPanelLetsABackgroundClickFallThroughUnlessItConsumesClicks) {
    EditorFixture f;
    Panel* panel = f.add(new Panel({10, 10, 90, 90}, "Fixed", nullptr));
    f.window.play({{kLeftButton, {50, 50}}});
    EXPECT_FALSE(panel->mouseDown(f.context(), {50, 50}));
    panel->consumeClicks = true;
    EXPECT_TRUE(panel->mouseDown(f.context(), {50, 50}));
}

TEST(PanelTest, TitleIsCutToThePanelWidth) {
    Panel* panel = new Panel({0, 0, 40, 20}, "Oscillators", nullptr);
    EXPECT_EQ(panel->titleLength, 5);
    EXPECT_STREQ(panel->title.get(), "Oscil");
    panel->release();
}

// A movable 48 x 32 panel (area 1536, under 4096) drags a filled exclusive-or frame.
TEST(PanelTest, DraggingShowsAFilledFrameAndStaysInsideTheWindow) {
    EditorFixture f(200, 150);
    Panel* panel = f.add(new Panel({40, 30, 88, 62}, "Poly", nullptr));
    panel->fixed = false;
    std::vector<Rect> places;
    f.window.onPump = [&] { places.push_back(panel->rect); };
    f.window.play({
        {kLeftButton, {50, 40}},
        {kLeftButton, {55, 45}},
        {kLeftButton, {300, 300}},
        {kLeftButton, {-100, -100}},
        {kLeftButton, {-100, -100}},
        {0, {-100, -100}},
    });
    EXPECT_TRUE(f.root->mouseDown(f.context(), {50, 40}));
    ASSERT_EQ(places.size(), 5u);
    EXPECT_EQ(places[0], (Rect{40, 30, 88, 62}));
    EXPECT_EQ(places[1], (Rect{45, 35, 93, 67}));
    EXPECT_EQ(places[2], (Rect{152, 118, 200, 150}));
    EXPECT_EQ(places[3], (Rect{0, 0, 48, 32}));

    MemoryCanvas& canvas = f.canvas();
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            bool inFrame = x < 48 && y < 32;
            ASSERT_EQ(canvas.element(x, y), inFrame ? 0xFFFFFFu : 0u) << x << ", " << y;
        }
    }
    ASSERT_EQ(canvas.presented.size(), 3u) << "one full present per move";
    EXPECT_EQ(canvas.presented[0], (Rect{0, 0, 200, 150}));
    ASSERT_EQ(f.window.invalidated.size(), 1u);
    EXPECT_EQ(f.window.invalidated[0], (Rect{0, 0, 200, 150}));
    EXPECT_TRUE(f.window.edits.empty()) << "a drag is no gesture for the host";
}

TEST(PanelTest, LargePanelDragsAnOutlineAndAStillClickInvalidatesNothing) {
    EditorFixture f(200, 150);
    Panel* panel = f.add(new Panel({0, 0, 80, 60}, "Big", nullptr));
    panel->fixed = false;
    f.window.play({{kLeftButton, {10, 10}}, {kLeftButton, {10, 10}}, {0, {10, 10}}});
    EXPECT_TRUE(panel->mouseDown(f.context(), {10, 10}));
    EXPECT_EQ(f.canvas().element(0, 0), 0u) << "the corner is inverted twice";
    EXPECT_EQ(f.canvas().element(79, 0), 0xFFFFFFu);
    EXPECT_EQ(f.canvas().element(79, 59), 0xFFFFFFu);
    EXPECT_EQ(f.canvas().element(40, 30), 0u) << "outline only";
    EXPECT_TRUE(f.window.invalidated.empty());
    EXPECT_TRUE(f.canvas().presented.empty());
}

struct ButtonCase {
    const char* name;
    std::vector<InputStep> script;
    size_t changes;
};

TEST(ButtonTest, TellsTheListenerOnlyOfAReleaseInside) {
    const ButtonCase cases[] = {
        {"click", {{kLeftButton, {20, 15}}, {0, {20, 15}}}, 1},
        {"released outside", {{kLeftButton, {20, 15}}, {kLeftButton, {80, 80}}, {0, {80, 80}}}, 0},
        {"moved back inside",
         {{kLeftButton, {20, 15}}, {kLeftButton, {80, 80}}, {kLeftButton, {21, 16}}, {0, {21, 16}}},
         1},
    };
    for (const ButtonCase& c : cases) {
        EditorFixture f;
        RecordingListener listener;
        Button* button = f.add(new Button({10, 10, 58, 22}, "Load", &listener, -1));
        f.window.play(c.script);
        EXPECT_TRUE(f.root->mouseDown(f.context(), {20, 15})) << c.name;
        ASSERT_EQ(listener.changes.size(), c.changes) << c.name;
        if (c.changes) {
            EXPECT_EQ(listener.changes[0].second, 0.0f) << c.name << ": the value is back at 0";
        }
        EXPECT_EQ(button->value, 0.0f) << c.name;
        EXPECT_EQ(f.window.edits, (Edits{{'b', -1}, {'e', -1}})) << c.name;
    }
}

TEST(ButtonTest, PressWithoutTheLeftButtonIsHandledWithoutAGesture) {
    EditorFixture f;
    RecordingListener listener;
    Button* button = f.add(new Button({10, 10, 58, 22}, "Save", &listener, -2));
    f.window.play({{kRightButton, {20, 15}}});
    EXPECT_TRUE(button->mouseDown(f.context(), {20, 15}));
    EXPECT_TRUE(f.window.edits.empty());
}

// A press whose release is already queued when it is handled: the button polls as up throughout.
TEST(QuickClickTest, ReleaseQueuedBeforeThePressIsHandledActsOnce) {
    struct QuickCase {
        const char* name;
        Point release;
        size_t changes;
    };
    const QuickCase cases[] = {{"released inside", {22, 16}, 1}, {"released outside", {80, 80}, 0}};
    for (const QuickCase& c : cases) {
        EditorFixture f;
        RecordingListener listener;
        Button* button = f.add(new Button({10, 10, 58, 22}, "Load", &listener, -1));
        Toggle* toggle = f.add(new Toggle({16, 40, 32, 56}, &listener, -6));
        const Point togglePoint{20, 44};
        const Point toggleRelease{c.release.x - 2, c.release.y + 30};
        f.window.queued = {{true, kLeftButton, {20, 15}},
                           {false, kLeftButton, c.release},
                           {true, kLeftButton, togglePoint},
                           {false, kLeftButton, toggleRelease}};
        f.root->system->dispatchEvents(*f.root);
        ASSERT_EQ(listener.changes.size(), 2 * c.changes) << c.name;
        if (c.changes) {
            EXPECT_EQ(listener.changes[0].first, button) << c.name;
            EXPECT_EQ(listener.changes[0].second, 0.0f) << c.name << ": the value is back at 0";
            EXPECT_EQ(listener.changes[1].first, toggle) << c.name;
        }
        EXPECT_EQ(button->value, 0.0f) << c.name;
        EXPECT_EQ(toggle->value, c.changes ? 1.0f : 0.0f) << c.name;
        EXPECT_FALSE(toggle->pressed) << c.name;
        EXPECT_EQ(f.window.edits, (Edits{{'b', -1}, {'e', -1}, {'b', -6}, {'e', -6}})) << c.name;
        EXPECT_TRUE(f.window.queued.empty()) << c.name;
    }
}

TEST(QuickClickTest, PressWithoutItsReleaseIsNoClick) {
    EditorFixture f;
    RecordingListener listener;
    Button* button = f.add(new Button({10, 10, 58, 22}, "Load", &listener, -1));
    f.window.queued = {{false, kRightButton, {20, 15}}};
    EXPECT_TRUE(button->mouseDown(f.context(), {20, 15}));
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_TRUE(f.window.edits.empty());
    EXPECT_EQ(f.window.queued.size(), 1u) << "another button's release stays queued";
}

TEST(ButtonTest, LabelIsKeptInNarrowGlyphs) {
    Button* button = new Button({0, 0, 48, 12}, "Load", nullptr, -1);
    EXPECT_STREQ(button->label.get(), "\x88\x8B\x14\x17");
    button->release();
}

TEST(ToggleTest, HalfIsOnAndShowsTheCheckMark) {
    EditorFixture f;
    Toggle* toggle = f.add(new Toggle({16, 24, 32, 40}, nullptr, -6));
    toggle->setValue(0.5f);
    EXPECT_EQ(toggle->value, 1.0f);
    toggle->draw(f.context());
    int x = 16 + 3;
    int y = 24 + 3;
    EXPECT_EQ(f.canvas().element(x + 6, y + 1), 0xFF0000u) << "thin mark";
    EXPECT_EQ(f.canvas().element(x + 6, y + 2), 0x7F0000u) << "bold mark in half the colour";
    toggle->setValue(0.0f);
    toggle->draw(f.context());
    EXPECT_NE(f.canvas().element(x + 6, y + 1), 0xFF0000u);
}

TEST(ToggleTest, ClickReleasedInsideFlipsTheValue) {
    EditorFixture f;
    RecordingListener listener;
    Toggle* toggle = f.add(new Toggle({16, 24, 32, 40}, &listener, -6));
    f.window.play({{kLeftButton, {20, 30}}, {0, {20, 30}}});
    EXPECT_TRUE(f.root->mouseDown(f.context(), {20, 30}));
    EXPECT_EQ(toggle->value, 1.0f);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_FALSE(toggle->pressed);
    f.window.play({{kLeftButton, {20, 30}}, {kLeftButton, {90, 90}}, {0, {90, 90}}});
    EXPECT_TRUE(f.root->mouseDown(f.context(), {20, 30}));
    EXPECT_EQ(toggle->value, 1.0f) << "released outside";
    EXPECT_EQ(listener.changes.size(), 1u);
}

TEST(SliderTest, HandleWidthAndDirectModeEnds) {
    struct Case {
        uint32_t steps;
        int32_t handle;
    } cases[] = {{256, 13}, {2, 60}, {3, 40}};
    for (const Case& c : cases) {
        EditorFixture f;
        RecordingListener listener;
        Slider* slider = f.add(new Slider({20, 30, 140, 43}, &listener, 7, c.steps));
        EXPECT_EQ(slider->handleRect, (Rect{0, 0, c.handle, c.handle})) << c.steps;
        int32_t low = 20 + c.handle / 2;
        int32_t high = 20 + (120 - 2) - c.handle / 2;
        f.window.play({{kLeftButton, {high, 35}}, {kLeftButton, {low, 35}}, {0, {low, 35}}});
        EXPECT_TRUE(slider->mouseDown(f.context(), {high, 35}));
        ASSERT_EQ(listener.changes.size(), 2u) << c.steps;
        EXPECT_EQ(listener.changes[0].second, 1.0f) << c.steps;
        EXPECT_EQ(listener.changes[1].second, 0.0f) << c.steps;
        EXPECT_EQ(f.window.edits, (Edits{{'b', 7}, {'e', 7}}));
    }
}

TEST(SliderTest, ShiftMovesHalfAStepPerPixelFromTheLastDirectPosition) {
    EditorFixture f;
    RecordingListener listener;
    Slider* slider = f.add(new Slider({0, 0, 120, 13}, &listener, 3, 256));
    f.window.play({
        {kLeftButton, {59, 5}},              // direct: (59 - 6.5) / 105 = 0.5, step 128
        {kLeftButton | kShiftKey, {79, 5}},  // 128/255 + 20 / 512, step 138
        {0, {79, 5}},
    });
    EXPECT_TRUE(slider->mouseDown(f.context(), {30, 5}));
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[0].second, 128.0f / 255);
    EXPECT_EQ(slider->value, 138.0f / 255);
}

TEST(SliderTest, PressWithoutTheLeftButtonReportsTheRightButton) {
    EditorFixture f;
    Slider* slider = f.add(new Slider({0, 0, 120, 13}, nullptr, 3, 256));
    f.window.play({{kRightButton, {5, 5}}});
    EXPECT_TRUE(slider->mouseDown(f.context(), {5, 5}));
    f.window.play({{0, {5, 5}}});
    EXPECT_FALSE(slider->mouseDown(f.context(), {5, 5}));
    EXPECT_TRUE(f.window.edits.empty());
}

TEST(SliderTest, HandleBlendsOverTheLabel) {
    EditorFixture f;
    Slider* slider = f.add(new Slider({0, 0, 120, 13}, nullptr, 3, 256));
    slider->handleColour = 0xFF8080;
    slider->draw(f.context());
    MemoryCanvas& canvas = f.canvas();
    EXPECT_EQ(canvas.element(0, 0), 0xC0C0C0u) << "frame";
    EXPECT_EQ(canvas.element(119, 12), 0xC0C0C0u);
    EXPECT_EQ(canvas.element(5, 5), 0x8E4F4Fu) << "handle at value 0 over the background";
    EXPECT_EQ(canvas.element(60, 5), 0x202020u) << "background";
}

TEST(TextBoxTest, ThreeLinesStartTwoPixelsBelowTheTop) {
    EditorFixture f;
    TextBox* box = f.add(new TextBox({10, 20, 74, 52}, "A\nBB\nC", nullptr, 0));
    ASSERT_EQ(box->lineCount, 3);
    box->draw(f.context());
    MemoryCanvas& canvas = f.canvas();
    EXPECT_EQ(canvas.element(10 + 28 + 3, 22), 0xC0C0FFu) << "'A' row 0 at top + 2";
    EXPECT_EQ(canvas.element(10 + 28 + 3, 21), 0x3F2020u);
    EXPECT_EQ(canvas.element(10 + 24 + 1, 32), 0xC0C0FFu) << "'BB' row 0 ten pixels lower";
    EXPECT_EQ(canvas.element(10, 20), 0xC0FFC0u) << "frame";
    EXPECT_FALSE(box->mouseDown(f.context(), {20, 30}));
}

TEST(TextBoxTest, LinesAreCutToTheBoxWidth) {
    TextBox* box = new TextBox({0, 0, 20, 20}, "ABCDE\nF\n", nullptr, 0);
    EXPECT_EQ(box->maxChars, 2);
    ASSERT_EQ(box->lineCount, 3);
    EXPECT_STREQ(box->lines[0], "AB");
    EXPECT_STREQ(box->lines[1], "F");
    EXPECT_STREQ(box->lines[2], "");
    box->setText(nullptr);
    EXPECT_TRUE(box->dirty);
    EXPECT_STREQ(box->lines[0], "AB") << "a null text keeps the old one";
    box->release();
}

TEST(PageSwitcherTest, BackgroundClicksFlipPagesAndPagesHandleTheirOwn) {
    EditorFixture f(200, 150);
    RecordingListener listener;
    PageSwitcher* switcher = f.add(new PageSwitcher({0, 0, 200, 100}, &listener));
    switcher->setPageCount(5);
    ASSERT_EQ(switcher->childCount, 1);
    EXPECT_EQ(switcher->children[0], switcher->page(0));
    EXPECT_TRUE(switcher->page(0)->fixed);
    EXPECT_EQ(switcher->page(0)->backgroundColour, 0x404040u);

    f.window.play({{kLeftButton, {50, 50}}});
    EXPECT_TRUE(f.root->mouseDown(f.context(), {50, 50}));
    EXPECT_EQ(switcher->current, 4);
    EXPECT_EQ(switcher->children[0], switcher->page(4));
    f.window.play({{kRightButton, {50, 50}}});
    EXPECT_TRUE(f.root->mouseDown(f.context(), {50, 50}));
    EXPECT_EQ(switcher->current, 0) << "wraps to the first page";
    f.window.play({{kMiddleButton, {50, 50}}});
    EXPECT_FALSE(f.root->mouseDown(f.context(), {50, 50}));

    Button* button = f.add(new Button({10, 10, 50, 22}, "Go", &listener, -7), switcher->page(0));
    f.window.play({{kLeftButton, {20, 15}}, {0, {20, 15}}});
    EXPECT_TRUE(f.root->mouseDown(f.context(), {20, 15}));
    EXPECT_EQ(switcher->current, 0) << "the page's button took the click";
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].first, button);
    EXPECT_EQ(f.window.edits, (Edits{{'b', -7}, {'e', -7}})) << "gestures pass through the switcher";

    switcher->selectPage(2);
    EXPECT_EQ(switcher->children[0], switcher->page(2));
    EXPECT_TRUE(switcher->dirty);
}

TEST(PageSwitcherTest, QuickBackgroundClicksFlipOncePerRelease) {
    EditorFixture f(200, 150);
    PageSwitcher* switcher = f.add(new PageSwitcher({0, 0, 200, 100}, nullptr));
    switcher->setPageCount(5);
    f.window.queueClick({50, 50}, kLeftButton);
    f.root->system->dispatchEvents(*f.root);
    EXPECT_EQ(switcher->current, 4);
    f.window.queueClick({50, 50}, kRightButton);
    f.window.queueClick({50, 50}, kRightButton);
    f.root->system->dispatchEvents(*f.root);
    EXPECT_EQ(switcher->current, 1);
    f.window.queueClick({50, 50}, kMiddleButton);
    f.root->system->dispatchEvents(*f.root);
    EXPECT_EQ(switcher->current, 1);
}

}  // namespace
