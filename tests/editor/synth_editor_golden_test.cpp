#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "png/png.h"
#include "synth_editor_fixture.h"

namespace {

// Regenerate with: BRELVOX_REGENERATE_GOLDEN=1 build-editor/tests/test_editor --gtest_filter='SynthEditorGoldenTest.*'
bool regenerating() { return std::getenv("BRELVOX_REGENERATE_GOLDEN") != nullptr; }

RgbImage screenOf(MemoryCanvas& canvas) {
    RgbImage image;
    image.width = canvas.width;
    image.height = canvas.height;
    for (int32_t y = 0; y < canvas.height; ++y) {
        for (int32_t x = 0; x < canvas.width; ++x) image.pixels.push_back(canvas.colourAt(x, y) & 0xFFFFFF);
    }
    return image;
}

void expectScreen(MemoryCanvas& canvas, const char* name) {
    const std::string path = std::string(BRELVOX_EDITOR_GOLDEN_DIR) + "/" + name + ".png";
    const RgbImage screen = screenOf(canvas);
    if (regenerating()) {
        ASSERT_TRUE(writePngFile(path.c_str(), screen)) << path;
        return;
    }
    RgbImage golden;
    ASSERT_TRUE(readPngFile(path.c_str(), golden)) << path;
    ASSERT_EQ(golden.width, screen.width) << name;
    ASSERT_EQ(golden.height, screen.height) << name;
    int differing = 0;
    for (size_t i = 0; i < screen.pixels.size(); ++i) {
        if (screen.pixels[i] == golden.pixels[i]) continue;
        if (differing++ == 0) {
            ADD_FAILURE() << name << ": first difference at (" << i % screen.width << ", " << i / screen.width
                          << "): " << std::hex << screen.pixels[i] << " instead of " << golden.pixels[i];
        }
    }
    EXPECT_EQ(differing, 0) << name;
}

}  // namespace

TEST(SynthEditorGoldenTest, EveryPageDrawsAsRecorded) {
    struct PageRow {
        const char* name;
        Point tab;
    };
    const PageRow pages[] = {
        {"editor_page1_osc", {170, 270}},
        {"editor_page2_filter", {230, 270}},
        {"editor_page3_mod", {300, 270}},
        {"editor_page4_control", {360, 270}},
    };
    SynthEditorFixture f;
    f.editor->idle();
    expectScreen(f.canvas(), "editor_page0_main");
    for (const PageRow& page : pages) {
        f.click(page.tab);
        f.editor->idle();
        expectScreen(f.canvas(), page.name);
    }
    if (regenerating()) GTEST_SKIP() << "wrote the editor's page images";
}
