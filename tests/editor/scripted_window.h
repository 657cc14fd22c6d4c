#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "editor/control.h"
#include "editor/memory_canvas.h"
#include "editor/window_scale.h"

// One poll's worth of input: the button mask and the pointer in screen coordinates.
struct InputStep {
    uint32_t buttons;
    Point pointer;
};

// A button event waiting in the window's queue, at a point in window coordinates.
struct QueuedButton {
    bool press;
    uint32_t button;
    Point at;
};

// A window system and editor host for tests: the window is a memory canvas, the input a script
// that advances one step at every pump (every pass of a gesture loop ends with one), and a queue
// of button events that the next dispatch hands to the root as the platforms' back-ends do.
class ScriptedWindow : public WindowSystem, public EditorHost {
public:
    void createWindow(Control& root, int32_t scale) override {
        auto memory = std::make_unique<MemoryCanvas>(root.rect.width(), root.rect.height(), 32, 0, 0, scale);
        memory->activate();
        memory->originX = screenOrigin.x;
        memory->originY = screenOrigin.y;
        canvas = memory.get();
        root.canvas = std::move(memory);
        root.window = this;
        root.alive = true;
        windowSize = {root.rect.width() * scale, root.rect.height() * scale};
        windowScale = scale;
    }
    void destroyWindow(Control&) override { ++windowsDestroyed; }
    bool windowRect(WindowHandle, Rect& screen) override {
        screen = {screenOrigin.x, screenOrigin.y, screenOrigin.x + windowSize.x, screenOrigin.y + windowSize.y};
        return true;
    }
    void invalidateRect(WindowHandle, const Rect& rect) override { invalidated.push_back(rect); }
    uint32_t pollButtons() override { return step < script.size() ? script[step].buttons : 0; }
    bool takeRelease(WindowHandle, uint32_t button, Point& position) override {
        for (auto it = queued.begin(); it != queued.end(); ++it) {
            if (it->press || it->button != button) continue;
            position = canvasPoint(it->at, windowScale);
            queued.erase(it);
            return true;
        }
        return false;
    }
    void dispatchEvents(Control& root) override {
        while (!queued.empty()) {
            const QueuedButton event = queued.front();
            queued.erase(queued.begin());
            if (event.press) root.mouseDown(root.makeContext(), canvasPoint(event.at, windowScale));
        }
    }
    // A press and its release, both queued before anything handles them.
    void queueClick(Point at, uint32_t button = kLeftButton) {
        queued.push_back({true, button, at});
        queued.push_back({false, button, at});
    }
    int32_t desktopScale(WindowHandle parent) override {
        desktopParents.push_back(parent);
        return desktop;
    }
    Point cursorPosition() override {
        if (script.empty()) return {};
        return script[std::min(step, script.size() - 1)].pointer;
    }

    void beginEdit(int32_t tag) override { edits.push_back({'b', tag}); }
    void endEdit(int32_t tag) override { edits.push_back({'e', tag}); }
    void pump() override {
        if (onPump) onPump();
        ++step;
    }

    // The script, given in window coordinates.
    void play(std::vector<InputStep> steps) {
        for (InputStep& s : steps) s.pointer = {s.pointer.x + screenOrigin.x, s.pointer.y + screenOrigin.y};
        script = std::move(steps);
        step = 0;
    }

    Point screenOrigin{100, 50};
    Point windowSize;
    int32_t windowScale = 1;
    // What desktopScale answers, and the parents it was asked for.
    int32_t desktop = 0;
    std::vector<WindowHandle> desktopParents;
    MemoryCanvas* canvas = nullptr;
    std::vector<InputStep> script;
    size_t step = 0;
    std::vector<std::pair<char, int32_t>> edits;
    std::vector<Rect> invalidated;
    std::vector<QueuedButton> queued;
    int windowsDestroyed = 0;
    // Runs at every pass of a gesture loop, before the script advances.
    std::function<void()> onPump;
};

// Counts and remembers the listener calls.
class RecordingListener : public ControlListener {
public:
    void valueChanged(const DrawContext&, ValueControl* control) override {
        changes.push_back({control, control->value});
    }
    std::vector<std::pair<ValueControl*, float>> changes;
};

// A root control of the given size on a scripted window, released at the end of the test.
class EditorFixture {
public:
    explicit EditorFixture(int32_t width = 200, int32_t height = 150)
        : root(new Control({0, 0, width, height}, &window, &window, &window)) {}
    ~EditorFixture() { root->release(); }

    // Adds a control to parent (the root by default) and hands the creator's reference over.
    template <typename Kind>
    Kind* add(Kind* control, Control* parent = nullptr) {
        (parent ? parent : root)->addChild(control);
        control->release();
        return control;
    }
    DrawContext context() { return root->makeContext(); }
    MemoryCanvas& canvas() { return *window.canvas; }

    ScriptedWindow window;
    Control* root;
};
