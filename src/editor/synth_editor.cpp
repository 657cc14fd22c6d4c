#include "editor/synth_editor.h"

#include <cstring>

#include "editor/page_switcher.h"
#include "editor/text_box.h"
#include "patch/bank_file.h"
#include "patch/instrument_file.h"
#include "patch/program_store.h"
#include "patch/store_lock.h"
#include "util/text_format.h"

namespace {

// The status message buffer, terminator included.
constexpr int kStatusSize = 64;

}  // namespace

SynthEditor::SynthEditor(EditorController& controller, WindowSystem& windowSystem, FileDialog& fileDialog)
    : WindowEditor(controller, windowSystem, kEditorWidth, kEditorHeight), dialog(fileDialog) {}

bool SynthEditor::open(void* parentWindow) {
    // The new sliders read every value themselves.
    for (std::atomic<bool>& waiting : hostValueWaiting) waiting.store(false, std::memory_order_relaxed);
    parent = parentWindow;
    buildScreen(parentWindow);
    seeProgram();
    isOpen = true;
    return true;
}

void SynthEditor::close() {
    isOpen = false;
    for (ValueControl*& control : parameterControls) control = nullptr;
    statusBox = nullptr;
    voiceCounter = nullptr;
    pageSwitcher = nullptr;
    releaseRoot();
    parent = nullptr;
}

void SynthEditor::update() {
    for (int32_t index = 0; index < kParamCount; ++index) {
        if (!hostValueWaiting[index].exchange(false, std::memory_order_acquire)) continue;
        if (parameterControls[index])
            parameterControls[index]->setValue(hostValues[index].load(std::memory_order_relaxed));
    }
    if (!voiceCounter) return;
    followProgram();
    const int32_t refused = controller.refusedStateCount();
    if (refused != seenRefusedStates) {
        seenRefusedStates = refused;
        setStatusText("State refused:", "programs kept");
    }
    const int32_t count = controller.soundingVoiceCount();
    if (count == shownVoiceCount) return;
    char text[kTextSize];
    intToText(count, text, 10);
    voiceCounter->setText(text);
    shownVoiceCount = count;
}

void SynthEditor::followProgram() {
    const int32_t current = controller.getProgram();
    const int32_t playing = controller.playingProgram();
    // The first programs a controller learns (an LV2 editor's, from the plug-in's session) are no change.
    if (playing < 0 || seenPlayingProgram < 0) {
        seeProgram();
        return;
    }
    char name[kTextSize] = {};
    controller.getProgramName(name);
    int32_t shown;
    // A preset or a rename changes the current program's name without its number.
    if (current != seenProgram || std::strcmp(name, seenProgramName) != 0) shown = current;
    else if (playing != seenPlayingProgram) shown = playing;
    else return;
    seenProgram = current;
    seenPlayingProgram = playing;
    copyText(seenProgramName, name);
    char line1[kTextSize];
    copyText(line1, "Program ");
    intToText(shown, line1 + textLength(line1), 10);
    if (shown != current) controller.programName(shown, name);
    setStatusText(line1, name);
}

void SynthEditor::seeProgram() {
    seenProgram = controller.getProgram();
    seenPlayingProgram = controller.playingProgram();
    controller.getProgramName(seenProgramName);
}

void SynthEditor::setParameter(int32_t index, float value) {
    if (index < 0 || index >= kParamCount) return;
    hostValues[index].store(value, std::memory_order_relaxed);
    hostValueWaiting[index].store(true, std::memory_order_release);
}

void SynthEditor::valueChanged(const DrawContext& context, ValueControl* control) {
    const int32_t tag = control->tag;
    char line1[kTextSize] = {};
    char line2[kTextSize] = {};
    if (tag >= 0) {
        controller.setParameter(tag, control->value);
        controller.getParameterName(tag, line1);
        controller.getParameterDisplay(tag, line2);
    } else if (tag <= kMainTabTag) {
        pageSwitcher->selectPage(kMainTabTag - tag);
        return;
    } else if (tag == kClipOutputTag) {
        controller.setClipOutput(control->value != 0);
        copyText(line1, "Output Clipping");
        copyText(line2, control->value != 0 ? "Enabled" : "Disabled");
    } else if (tag == kClearTag) {
        const int32_t program = controller.getProgram();
        {
            StoreLockGuard guard(&controller.programLock());
            controller.programs().initProgram(program);
        }
        copyText(line1, "Cleared Program!");
        copyText(line2, "#");
        intToText(program + 1, line2 + 1, 10);
        controller.setProgram(controller.getProgram());
        controller.programsChanged();
    } else {
        runFileCommand(context, tag);
        return;
    }
    showStatus(context, line1, line2);
}

void SynthEditor::runFileCommand(const DrawContext& context, int32_t tag) {
    StoreLock* lock = &controller.programLock();
    ProgramStore& store = controller.programs();
    const int32_t program = controller.getProgram();
    const bool loading = tag == kLoadProgramTag || tag == kLoadBankTag;
    int32_t status;
    switch (tag) {
    case kLoadProgramTag: status = loadInstrumentFile(dialogOwner(), nullptr, program, store, &dialog, lock); break;
    case kSaveProgramTag: status = saveInstrumentFile(dialogOwner(), nullptr, program, store, &dialog, lock); break;
    case kLoadBankTag: status = loadBankFile(dialogOwner(), nullptr, store, &dialog, lock); break;
    default: status = saveBankFile(dialogOwner(), nullptr, store, &dialog, lock); break;
    }
    char line1[kTextSize] = {};
    char line2[kTextSize] = {};
    if (status != 0) {
        copyText(line1, loading ? "Load Failed!" : "Save Failed!");
        failureText(line2, status);
    } else {
        if (loading) controller.setProgram(controller.getProgram());
        const bool bank = tag == kLoadBankTag || tag == kSaveBankTag;
        if (tag == kLoadProgramTag) copyText(line1, "Loaded Instrument");
        else if (tag == kSaveProgramTag) copyText(line1, "Saved Instrument");
        else copyText(line1, loading ? "Loaded Bank" : "Saved Bank");
        if (bank) copyText(line2, "Hurrah!");
        else controller.getProgramName(line2);
    }
    controller.programsChanged();
    showStatus(context, line1, line2);
}

void SynthEditor::failureText(char* text, int32_t status) {
    copyText(text, "#");
    intToDigits(status, text + 1, 4, 16);
    appendText(text, " Oh No :O !");
}

void SynthEditor::setStatusText(const char* line1, const char* line2) {
    char text[kStatusSize];
    copyTextN(text, line1, kStatusSize - 1);
    const uint32_t used = textLength(text);
    if (used < kStatusSize - 1) {
        text[used] = '\n';
        copyTextN(text + used + 1, line2, kStatusSize - 2 - used);
    }
    statusBox->setText(text);
}

void SynthEditor::showStatus(const DrawContext& context, const char* line1, const char* line2) {
    setStatusText(line1, line2);
    seeProgram();
    statusBox->draw(context);
    if (context.canvas) {
        const Rect& box = statusBox->rect;
        context.canvas->presentRect(box.left, box.top, box.right, box.bottom);
    }
}

void* SynthEditor::dialogOwner() const { return root ? root->window : nullptr; }
