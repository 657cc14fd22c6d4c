#include "editor/window_editor.h"

#include "platform/clock.h"

namespace {

constexpr uint32_t kFirstServiceDelay = 40;
constexpr uint32_t kPumpStep = 5;
constexpr uint32_t kServiceInterval = 20;

}  // namespace

WindowEditor::WindowEditor(EditorController& controller, WindowSystem& windowSystem, int32_t width, int32_t height)
    : controller(controller), system(windowSystem), windowWidth(width), windowHeight(height) {
    now = tickCountMilliseconds();
    due = now + kFirstServiceDelay;
}

WindowEditor::~WindowEditor() { releaseRoot(); }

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

void WindowEditor::pump() {
    if (now < due) {
        now += kPumpStep;
        sleepMilliseconds(kPumpStep);
        return;
    }
    idle();
    if (root) system.dispatchOnePaint(*root);
    due = now + kServiceInterval;
    controller.keepHostAlive();
}

void WindowEditor::releaseRoot() {
    Control* old = root;
    root = nullptr;
    if (old) old->release();
}
