#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/page_switcher.h"
#include "editor/scaled_pixels.h"
#include "editor/window_scale.h"
#include "png/png.h"
#include "synth_editor_fixture.h"

TEST(WindowScaleTest, FactorsRoundToTheNearestWholeScale) {
    const struct {
        double factor;
        int32_t scale;
    } cases[] = {{1, 1}, {0.5, 1}, {1.49, 1}, {1.5, 2}, {2, 2},  {2.5, 3},
                 {3, 3}, {4.5, 3}, {0.25, 1}, {0, 0},   {-2, 0}, {std::nan(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(nearestWindowScale(c.factor), c.scale) << c.factor;
}

TEST(WindowScaleTest, UserTextIsOneDigitFromOneToThree) {
    EXPECT_EQ(windowScaleFromText("1"), 1);
    EXPECT_EQ(windowScaleFromText("3"), 3);
    for (const char* refused : {"0", "4", "2x", " 2", "", "1.5"}) EXPECT_EQ(windowScaleFromText(refused), 0) << refused;
    EXPECT_EQ(windowScaleFromText(nullptr), 0);
}

TEST(WindowScaleTest, WindowPositionsMapToTheCanvasPixelUnderThem) {
    EXPECT_EQ(floorDivide(5, 3), 1);
    EXPECT_EQ(floorDivide(-1, 3), -1) << "left of the window stays outside";
    EXPECT_EQ(floorDivide(-3, 3), -1);
    EXPECT_EQ(floorDivide(-4, 3), -2);
    EXPECT_EQ(canvasPoint({8, 9}, 3).x, 2);
    EXPECT_EQ(canvasPoint({8, 9}, 3).y, 3);
    // A partly covered pixel is part of the exposed canvas area.
    EXPECT_EQ(canvasArea({1, 2, 5, 6}, 3), (Rect{0, 0, 2, 2}));
    EXPECT_EQ(canvasArea({3, 3, 6, 6}, 3), (Rect{1, 1, 2, 2}));
    EXPECT_EQ(windowArea({1, 2, 4, 5}, 2), (Rect{2, 4, 8, 10}));
}

// Three-byte elements, an area away from the corner, and window rows wider than needed.
TEST(WindowScaleTest, ScaledPixelsBecomeBlocksAndNothingElseChanges) {
    constexpr int32_t kWidth = 4, kHeight = 3, kBytes = 3, kScale = 3, kWindowPitch = kWidth * kScale * kBytes + 5;
    std::vector<uint8_t> canvas(kWidth * kHeight * kBytes);
    for (size_t i = 0; i < canvas.size(); ++i) canvas[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> window(kWindowPitch * kHeight * kScale, 0xEE);
    const Rect area{1, 1, 3, 3};
    copyScaledPixels({canvas.data(), kWidth * kBytes}, {window.data(), kWindowPitch}, kBytes, area, kScale);
    for (int32_t y = 0; y < kHeight * kScale; ++y) {
        for (int32_t x = 0; x < kWidth * kScale; ++x) {
            const Point pixel = canvasPoint({x, y}, kScale);
            const bool inside =
                area.left <= pixel.x && pixel.x < area.right && area.top <= pixel.y && pixel.y < area.bottom;
            for (int32_t b = 0; b < kBytes; ++b) {
                const uint8_t shown = window[y * kWindowPitch + x * kBytes + b];
                const uint8_t expected = inside ? canvas[(pixel.y * kWidth + pixel.x) * kBytes + b] : 0xEE;
                ASSERT_EQ(shown, expected) << x << ", " << y << " byte " << b;
            }
        }
    }
}

namespace {

// Sets or clears BRELVOX_UI_SCALE for one test.
class UserScale {
public:
    explicit UserScale(const char* value) {
        if (value) setenv("BRELVOX_UI_SCALE", value, 1);
        else unsetenv("BRELVOX_UI_SCALE");
    }
    ~UserScale() { unsetenv("BRELVOX_UI_SCALE"); }
};

// Presses at a window point as the back-ends do: the root gets the canvas pixel under it.
void pressAt(SynthEditorFixture& f, Point window, int32_t scale) {
    f.window.press(window, kLeftButton, 3);
    Control* root = f.editor->rootControl();
    root->mouseDown(root->makeContext(), canvasPoint(window, scale));
}

// The golden image name blown up to scale equals what the scaled window shows, pixel for pixel.
void expectScaledGolden(SynthEditorFixture& f, const std::string& name, int32_t scale) {
    RgbImage golden;
    const std::string path = std::string(BRELVOX_EDITOR_GOLDEN_DIR) + "/" + name + ".png";
    ASSERT_TRUE(readPngFile(path.c_str(), golden)) << path;
    MemoryCanvas& canvas = f.canvas();
    ASSERT_EQ(canvas.width, golden.width);
    int differing = 0;
    for (int32_t y = 0; y < golden.height * scale; ++y) {
        for (int32_t x = 0; x < golden.width * scale; ++x) {
            const uint32_t expected = golden.pixels[(y / scale) * golden.width + x / scale];
            differing += (canvas.windowElement(x, y) & 0xFFFFFF) != expected;
        }
    }
    EXPECT_EQ(differing, 0) << name << " at " << scale << "x";
}

}  // namespace

TEST(ScaledEditorTest, UserScaleWinsOverTheHostsWhichWinsOverTheDesktops) {
    UserScale none(nullptr);
    SynthEditorFixture f(false);
    f.window.desktop = 2;
    EXPECT_EQ(f.editor->width(), 2 * kEditorWidth);
    EXPECT_EQ(f.editor->height(), 2 * kEditorHeight);
    f.editor->setScale(2.6);
    EXPECT_EQ(f.editor->scale(), 3);
    {
        UserScale user("1");
        EXPECT_EQ(f.editor->width(), kEditorWidth);
    }
    f.editor->setScale(0);
    EXPECT_EQ(f.editor->scale(), 2);
    EXPECT_EQ(f.window.desktopParents.size(), 1u) << "the desktop is asked once";
    f.window.desktop = 0;
    SynthEditorFixture silent(false);
    EXPECT_EQ(silent.editor->scale(), 1) << "a desktop that says nothing gives 1";
}

// The VST 2 rectangle is asked after the desktop's answer is known, and an open editor that
// the host rescales opens again at the new size.
TEST(ScaledEditorTest, HostsSeeTheScaledSize) {
    UserScale none(nullptr);
    SynthEditorFixture f;
    ERect* rect = nullptr;
    f.plugin->dispatcher(effEditGetRect, 0, 0, &rect, 0);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, kEditorWidth);
    f.editor->setScale(2);
    ASSERT_TRUE(f.editor->opened());
    EXPECT_EQ(f.window.windowSize.x, 2 * kEditorWidth);
    EXPECT_EQ(f.canvas().scale, 2);
    f.plugin->dispatcher(effEditGetRect, 0, 0, &rect, 0);
    EXPECT_EQ(rect->right, 2 * kEditorWidth);
    EXPECT_EQ(rect->bottom, 2 * kEditorHeight);
}

// Clicks at the tabs' scaled positions, queued as the platforms queue them.
TEST(ScaledEditorTest, EveryPageShowsAsTheGoldenImageBlownUp) {
    UserScale none(nullptr);
    const struct {
        const char* name;
        Point tab;
    } pages[] = {{"editor_page1_osc", {170, 270}},
                 {"editor_page2_filter", {230, 270}},
                 {"editor_page3_mod", {300, 270}},
                 {"editor_page4_control", {360, 270}},
                 {"editor_page0_main", {120, 270}}};
    constexpr int32_t kScale = 3;
    SynthEditorFixture f(false);
    f.editor->setScale(kScale);
    f.open();
    f.editor->idle();
    expectScaledGolden(f, "editor_page0_main", kScale);
    for (const auto& page : pages) {
        f.window.queueClick({page.tab.x * kScale + 2, page.tab.y * kScale + 1});
        f.editor->idle();
        expectScaledGolden(f, page.name, kScale);
    }
    EXPECT_EQ(f.editor->pages()->current, 0);
}

// The slider follows the pointer's canvas pixel, so the same pixel gives the same step at any scale,
// and a host's change redraws the same area.
TEST(ScaledEditorTest, DragsReachTheSameStepsAndRedrawTheSameAreasAtEveryScale) {
    UserScale none(nullptr);
    const int32_t positions[] = {163, 200, 171, 260, 120};
    std::vector<float> values[2];
    std::vector<Rect> redrawn[2];
    const int32_t scales[] = {1, 3};
    for (int i = 0; i < 2; ++i) {
        const int32_t scale = scales[i];
        SynthEditorFixture f(false);
        f.editor->setScale(scale);
        f.open();
        f.editor->idle();
        pressAt(f, {170 * scale, 270 * scale}, scale);
        for (int32_t x : positions) {
            pressAt(f, {150 * scale, 30 * scale}, scale);
            f.window.press({x * scale + scale - 1, 30 * scale}, kLeftButton, 6);
            Control* root = f.editor->rootControl();
            root->mouseDown(root->makeContext(), {150, 30});
            values[i].push_back(f.editor->parameterControl(16)->value);
        }
        f.editor->idle();
        f.canvas().presented.clear();
        f.editor->setParameter(16, 0.25f);
        f.editor->idle();
        redrawn[i] = f.canvas().presented;
    }
    EXPECT_EQ(values[0], values[1]);
    EXPECT_NE(values[0][0], values[0][1]) << "the drags reached different steps";
    EXPECT_EQ(redrawn[0], redrawn[1]);
    EXPECT_EQ(redrawn[0].size(), 1u);
}
