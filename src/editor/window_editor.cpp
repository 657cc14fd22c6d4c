#include "editor/window_editor.h"

#include <cstdlib>

#include "editor/window_scale.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kFirstServiceDelay = 40;
constexpr uint32_t kPumpStep = 5;
constexpr uint32_t kServiceInterval = 20;

}  // namespace

WindowEditor::WindowEditor(EditorController& controller, WindowSystem& windowSystem, int32_t width, int32_t height)
    : controller(controller), system(windowSystem), canvasWidth(width), canvasHeight(height) {
    now = tickCountMilliseconds();
    due = now + kFirstServiceDelay;
}

WindowEditor::~WindowEditor() { releaseRoot(); }

int32_t WindowEditor::scale() const {
    if (const int32_t user = windowScaleFromText(std::getenv("BRELVOX_UI_SCALE"))) return user;
    if (hostScale > 0) return hostScale;
    if (desktopScale == kDesktopUnread) desktopScale = system.desktopScale(parent);
    return desktopScale > 0 ? desktopScale : 1;
}

void WindowEditor::setScale(double factor) {
    const int32_t before = scale();
    hostScale = nearestWindowScale(factor);
    if (!root || scale() == before) return;
    void* openIn = parent;
    close();
    open(openIn);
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
