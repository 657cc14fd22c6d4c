#include <gtest/gtest.h>

#include "golden_image.h"
#include "synth_editor_fixture.h"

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
    expectGoldenImage(imageOf(f.canvas()), "editor_page0_main");
    for (const PageRow& page : pages) {
        f.click(page.tab);
        f.editor->idle();
        expectGoldenImage(imageOf(f.canvas()), page.name);
    }
    if (regeneratingGolden()) GTEST_SKIP() << "wrote the editor's page images";
}

TEST(SynthEditorGoldenTest, ProgramChangeShowsInTheStatusBox) {
    SynthEditorFixture f;
    f.plugin->setProgram(35);
    f.editor->idle();
    expectGoldenImage(imageOf(f.canvas()), "editor_program_35");
    if (regeneratingGolden()) GTEST_SKIP() << "wrote the program change's image";
}
