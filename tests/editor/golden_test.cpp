/*
 * Renders one scene with the editor's control kinds and compares it with a golden image, and
 * checks the PNG code that comparison rests on. The scene is built on a fixture, drawn by a single
 * redraw of the dirty tree and read back from the canvas. A change in how any control in it draws
 * therefore shows as differing pixels.
 */
#include <gtest/gtest.h>

#include "editor/button.h"
#include "editor/page_switcher.h"
#include "editor/panel.h"
#include "editor/slider.h"
#include "editor/text_box.h"
#include "editor/toggle.h"
#include "golden_image.h"
#include "scripted_window.h"

namespace {

// One panel holding one control of each kind, in the colours the synthesiser's editor uses.
void buildScene(EditorFixture& f) {
    // Every position below is relative to the control it is added to, so moving this panel moves
    // the scene.
    Panel* panel = f.add(new Panel({4, 4, 252, 172}, "Controls", nullptr));

    Button* load = f.add(new Button({8, 14, 56, 26}, "Load", nullptr, -1), panel);
    load->faceColour = 0x0000FF;
    load->textColour = 0x8080FF;
    Button* held = f.add(new Button({64, 14, 112, 26}, "Save", nullptr, -2), panel);
    held->faceColour = 0xFF0000;
    held->textColour = 0xFF0000;
    // Value 1 puts the held-down look into the image without any input.
    held->setValue(1);

    f.add(new Toggle({120, 12, 136, 28}, nullptr, -6), panel)->setValue(1);
    f.add(new Toggle({140, 12, 156, 28}, nullptr, -6), panel);

    Slider* cutoff = f.add(new Slider({4, 34, 124, 47}, nullptr, 34, 256), panel);
    cutoff->handleColour = 0x80E6FF;
    cutoff->setLabel("Cutoff");
    cutoff->setValue(0.5f);
    // Three steps give a much wider handle than the 256 of the slider before it.
    Slider* mode = f.add(new Slider({126, 34, 246, 47}, nullptr, 30, 3), panel);
    mode->handleColour = 0xFF8080;
    mode->setLabel("Mode 2");
    mode->setValue(1);

    TextBox* status = f.add(new TextBox({8, 52, 240, 76}, "Bleep...\nBrel Operational.", nullptr, 0), panel);
    status->setValue(0);

    PageSwitcher* pages = f.add(new PageSwitcher({8, 82, 128, 162}, nullptr), panel);
    pages->setPageCount(2);
    pages->page(0)->titleOn = true;
    pages->page(0)->setTitle("Page");
    f.add(new TextBox({10, 20, 110, 36}, "0123456789", nullptr, 0), pages->page(0));
    pages->selectPage(0);

    Panel* poly = f.add(new Panel({136, 82, 184, 114}, "Poly", nullptr), panel);
    poly->fixed = false;
    f.add(new TextBox({16, 12, 32, 28}, "3", nullptr, 0), poly);

    Panel* glyphs = f.add(new Panel({136, 118, 244, 162}, "Font", nullptr), panel);
    glyphs->backgroundColour = 0xC0C0C0;
    TextBox* sample = f.add(new TextBox({4, 12, 104, 40}, "AaBbGg?!\n{x=1+2;}\n@#$%&*()", nullptr, 0), glyphs);
    // With filling off, the glyphs are drawn straight onto the grey panel.
    sample->fillOn = false;
    sample->textColour = 0x000000;
}

RgbImage render() {
    EditorFixture f(256, 176);
    buildScene(f);
    f.root->redrawIfDirty();
    return imageOf(f.canvas());
}

TEST(GoldenTest, ControlKindsMatchTheGoldenImage) {
    expectGoldenImage(render(), "control_kinds");
    // A run that rewrites the image has compared nothing, so it reports itself as skipped rather
    // than passed.
    if (regeneratingGolden()) GTEST_SKIP() << "wrote control_kinds.png";
}

TEST(GoldenTest, PngRoundTripsAndRejectsDamage) {
    RgbImage image;
    image.width = 300;
    image.height = 250;  // over one stored block
    // The pixels take 300 * 250 * 3 = 225000 bytes, while a stored deflate block holds at most
    // 65535, so the encoder must split them. The multiplier scatters the values, and the unsigned
    // product wraps by definition.
    for (int i = 0; i < image.width * image.height; ++i)
        image.pixels.push_back(static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF);
    std::vector<uint8_t> bytes = encodePng(image);
    RgbImage back;
    ASSERT_TRUE(decodePng(bytes, back));
    EXPECT_EQ(back.width, 300);
    EXPECT_EQ(back.pixels, image.pixels);
    // The middle byte lies in the image data, where one flipped bit has to be caught by a
    // checksum.
    bytes[bytes.size() / 2] ^= 1;
    EXPECT_FALSE(decodePng(bytes, back));
}

}  // namespace
