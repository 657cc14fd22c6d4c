#include "editor/window_editor.h"

#include "platform/clock.h"
#include "vst/audio_effect_x.h"

namespace {

constexpr uint32_t kFirstServiceDelay = 40;
constexpr uint32_t kPumpStep = 5;
constexpr uint32_t kServiceInterval = 20;

}  // namespace

WindowEditor::WindowEditor(AudioEffectX* effectPlugin, WindowSystem& windowSystem)
    : AEffEditor(effectPlugin), plugin(effectPlugin), system(windowSystem) {
    if (plugin) plugin->setEditor(this);
    now = tickCountMilliseconds();
    due = now + kFirstServiceDelay;
}

WindowEditor::~WindowEditor() { releaseRoot(); }

bool WindowEditor::getRect(ERect** rectPointer) {
    *rectPointer = &rect;
    return true;
}

bool WindowEditor::open(void* parentWindow) {
    AEffEditor::open(parentWindow);
    return false;
}

void WindowEditor::idle() {
    update();
    if (!root) return;
    if (!dispatching) {
        dispatching = true;
        system.dispatchEvents(*root);
        dispatching = false;
    }
    // Dispatched events may have closed the editor.
    if (root && root->alive) root->redrawIfDirty();
}

void WindowEditor::beginEdit(int32_t tag) {
    if (plugin) plugin->beginEdit(tag);
}

void WindowEditor::endEdit(int32_t tag) {
    if (plugin) plugin->endEdit(tag);
}

void WindowEditor::pump() {
    if (now < due) {
        now += kPumpStep;
        sleepMilliseconds(kPumpStep);
        return;
    }
    idle();
    if (root) system.dispatchOnePaint(*root);
    due = now + kServiceInterval;
    if (plugin) plugin->masterIdle();
}

void WindowEditor::releaseRoot() {
    Control* old = root;
    root = nullptr;
    if (old) old->release();
}
