#include "editor/synth_editor.h"

#include <cmath>

#include "editor/button.h"
#include "editor/page_switcher.h"
#include "editor/panel.h"
#include "editor/slider.h"
#include "editor/text_box.h"
#include "editor/toggle.h"
#include "patch/parameter_table.h"
#include "util/text_format.h"

namespace {

constexpr Rect kPagesRect = {0, 0, kEditorWidth, 256};
constexpr uint32_t kScreenColour = 0x404040;
constexpr uint32_t kPageColour = 0xC0C0C0;
constexpr uint32_t kGroupColour = 0x606060;
constexpr uint32_t kLoadFace = 0x0000FF;
constexpr uint32_t kLoadText = 0x8080FF;
constexpr uint32_t kSaveColour = 0xFF0000;
// Matches no parameter group, so the first parameter always opens a group panel.
constexpr int kNoGroup = -1337;

struct Tab {
    const char* label;
    int32_t tag;
    Rect rect;
};

constexpr Tab kTabs[kEditorPageCount] = {
    {"Main", kMainTabTag, {103, 264, 151, 276}},       {"Osc", kOscTabTag, {159, 264, 198, 276}},
    {"Filter", kFilterTabTag, {206, 264, 272, 276}},   {"Mod", kModTabTag, {280, 264, 319, 276}},
    {"Control", kControlTabTag, {327, 264, 402, 276}},
};

constexpr const char* kPageTitles[kEditorPageCount] = {"Main", "Oscillators", "Filter", "Modulation", "Control"};

// Parameter groups on each page; together they are every group of the parameter table.
constexpr int kPageGroupCounts[kEditorPageCount] = {3, 4, 3, 4, 1};

float hueToChannel(float t) {
    if (t > 1) t -= 1;
    float channel;
    if (6 * t < 1) channel = 6 * t;
    else if (2 * t < 1) channel = 1;
    else if (3 * t < 2) channel = (2.0f / 3 - t) * 6;
    else channel = 0;
    return channel < 0 ? 0 : channel;
}

uint32_t channelByte(float channel) { return static_cast<uint32_t>(std::trunc(channel * 255 + 0.5f)); }

uint32_t halfColour(uint32_t colour) { return (colour >> 1) & 0x7F7F7F7F; }

template <class T>
T* adopt(Control* parent, T* child) {
    parent->addChild(child);
    child->release();
    return child;
}

}  // namespace

uint32_t groupColour(int g) {
    if (g < 0) return 0xFFFFFF;
    const float hue = (g & 15) * (1.0f / 15);
    return channelByte(hueToChannel(hue + 1.0f / 3)) << 16 | channelByte(hueToChannel(hue)) << 8 |
           channelByte(hueToChannel(hue - 1.0f / 3));
}

void SynthEditor::buildScreen(void* parentWindow) {
    root = new Control({0, 0, kEditorWidth, kEditorHeight}, parentWindow, this, &system, scale());

    Panel* background = adopt(root, new Panel({0, 0, kEditorWidth, kEditorHeight}, "", this));
    background->titleOn = false;
    background->backgroundColour = kScreenColour;
    background->borderOn = false;

    pageSwitcher = new PageSwitcher(kPagesRect, this);
    pageSwitcher->setPageCount(kEditorPageCount);
    adopt(background, pageSwitcher);
    for (int32_t n = 0; n < kEditorPageCount; ++n) {
        pageSwitcher->page(n)->titleOn = true;
        pageSwitcher->page(n)->setTitle(kPageTitles[n]);
    }
    int first = 0;
    for (int32_t n = 0; n < kEditorPageCount; ++n)
        first = buildParameterPage(first, kPageGroupCounts[n], pageSwitcher->page(n));

    buildCommands(background);
    buildControlPanel(pageSwitcher->page(kEditorPageCount - 1));
}

void SynthEditor::buildCommands(Panel* background) {
    for (const Tab& tab : kTabs) adopt(background, new Button(tab.rect, tab.label, this, tab.tag));

    struct FilePanel {
        Rect rect;
        const char* title;
        int32_t loadTag;
        int32_t saveTag;
        int32_t buttonLeft;
    };
    const FilePanel filePanels[] = {{{432, 260, 492, 300}, "Program", kLoadProgramTag, kSaveProgramTag, 7},
                                    {{432, 304, 492, 344}, "Bank", kLoadBankTag, kSaveBankTag, 6}};
    for (const FilePanel& file : filePanels) {
        Panel* panel = new Panel(file.rect, file.title, this);
        const int32_t left = file.buttonLeft;
        Button* load = adopt(panel, new Button({left, 12, left + 48, 24}, "Load", this, file.loadTag));
        load->faceColour = kLoadFace;
        load->textColour = kLoadText;
        Button* save = adopt(panel, new Button({left, 24, left + 48, 36}, "Save", this, file.saveTag));
        save->faceColour = kSaveColour;
        save->textColour = kSaveColour;
        adopt(background, panel);
    }

    Button* clear = adopt(background, new Button({24, 310, 88, 322}, "Clear", this, kClearTag));
    clear->faceColour = 0x00FF00;
    clear->textColour = 0x40FF40;

    statusBox = adopt(background, new TextBox({124, 288, 380, 320}, "Bleep...\nBrel Operational.", this, 0));

    Panel* poly = new Panel({40, 272, 88, 304}, "Poly", this);
    poly->fixed = false;
    voiceCounter = adopt(poly, new TextBox({16, 12, 32, 28}, "0", this, 0));
    shownVoiceCount = 0;
    adopt(background, poly);
}

void SynthEditor::buildControlPanel(Panel* page) {
    Panel* panel = new Panel({1, 80, page->rect.width() / 2 - 1, 144}, "Synthesizer", this);
    Toggle* clip = adopt(panel, new Toggle({16, 24, 32, 40}, this, kClipOutputTag));
    clip->setValue(controller.clipOutput() ? 1.0f : 0.0f);
    TextBox* label = adopt(panel, new TextBox({40, 24, 132, 40}, "Clip Output", this, 0));
    label->fillOn = false;
    label->frameOn = false;
    label->textColour = clip->markColour;
    adopt(page, panel);
}

int SynthEditor::buildParameterPage(int first, int groupCount, Panel* page) {
    page->backgroundColour = kPageColour;
    int remaining = groupCount + 1;
    Panel* group = nullptr;
    int column = 0;
    int row = 0;
    int previousGroup = kNoGroup;
    int32_t y = 12;
    for (int i = first;; ++i) {
        char name[kTextSize] = {};
        const int g = parameterGroup(name, i);
        const uint32_t colour = groupColour(g);
        if (g != previousGroup || i >= kParamCount) {
            --remaining;
            if (group) group->rect.bottom += 11;
            // The end of the table closes the last page even if the counts do not add up.
            if (remaining == 0 || i >= kParamCount) return i;
            if (group) y += group->rect.height() + 8;
            if (g == -1) copyText(name, "Notelogic");
            group = adopt(page, new Panel({1, y, page->rect.width() - 1, y}, name, this));
            group->borderColour = halfColour(colour);
            group->backgroundColour = kGroupColour;
            group->consumeClicks = true;
            column = 0;
            row = 0;
            previousGroup = g;
        }
        addSlider(group, i, column, row, colour);
        if (++column == 4) {
            column = 0;
            ++row;
        }
    }
}

void SynthEditor::addSlider(Panel* group, int index, int column, int row, uint32_t colour) {
    Rect place{0, 0, 120, 13};
    place.offset(7 + 122 * column, 13 + 15 * row);
    Slider* slider = new Slider(place, this, index, static_cast<uint32_t>(parameterSteps(index)));
    parameterControls[index] = slider;
    slider->handleColour = halfColour(colour) + 0x808080;
    char name[kTextSize] = {};
    parameterShortName(name, index);
    slider->setLabel(name);
    slider->setValue(controller.getParameter(index));
    adopt(group, slider);
    group->rect.unite(slider->rect);
}
