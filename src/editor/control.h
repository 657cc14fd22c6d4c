#pragma once

#include <cstdint>
#include <memory>

#include "editor/canvas.h"
#include "editor/editor_host.h"
#include "editor/rect.h"
#include "editor/window_system.h"

// Handed to every drawing and mouse operation; made by the window code for the root's window.
struct DrawContext {
    Rect rect;  // (0, 0, window width, window height), in canvas pixels
    WindowHandle window = nullptr;
    Canvas* canvas = nullptr;
    WindowSystem* system = nullptr;  // mouse polling and repaint requests; null polls nothing
};

// The button mask of the current poll.
uint32_t pollButtons(const DrawContext& context);
// Whether the press being handled has ended already, its release waiting among the window's events;
// position becomes where the button was released, in window coordinates.
bool takeRelease(const DrawContext& context, uint32_t button, Point& position);
// The pointer in canvas pixels of the window (window coordinates divided by the canvas's scale).
Point pointerPosition(const DrawContext& context);

// A node of the retained control tree. Created with one reference; addChild takes another;
// a parent releases its children when it goes. The root (given a parent window and a window
// system) owns the editor's window and canvas; every other control has neither.
class Control {
public:
    // A control without window; rect is relative to the parent it will be added to.
    explicit Control(const Rect& rect);
    // The root: with a parent window and a window system it creates the window and its canvas, the
    // window scale times rect's size.
    Control(const Rect& rect, WindowHandle parentWindow, EditorHost* editor, WindowSystem* system, int32_t scale = 1);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    virtual void draw(const DrawContext& context);
    virtual bool mouseDown(const DrawContext& context, Point point);
    // The root reaches its editor; every other control forwards these to its parent.
    virtual void beginGesture(int32_t tag);
    virtual void endGesture(int32_t tag);
    virtual void yield();
    virtual void drawRegion(const DrawContext& context, const Rect& region);
    virtual void redrawIfDirty();

    bool addChild(Control* child);
    void retain() { ++refCount; }
    void release();
    void setDirty(bool flag) { dirty = flag; }
    bool hasDirty() const;
    void moveBy(int32_t dx, int32_t dy);
    // A context for this root's window, refreshing the canvas origin from the window's position.
    DrawContext makeContext();

    Rect rect;
    std::unique_ptr<Canvas> canvas;  // root only
    EditorHost* editor = nullptr;    // root only
    WindowSystem* system = nullptr;  // root only
    Control* parent = nullptr;
    Control** children = nullptr;
    int32_t childCount = 0;
    int32_t childCapacity = 0;
    bool alive = false;  // root only: its window exists
    WindowHandle parentWindow = nullptr;
    WindowHandle window = nullptr;
    int32_t refCount = 1;
    bool dirty = true;

protected:
    virtual ~Control();
    // Draws what is dirty below this control and returns the area it drew.
    Rect collectDirty(const DrawContext& context);
    void presentOwnRect(const DrawContext& context) const;
};

class ValueControl;

class ControlListener {
public:
    // The user changed control's value.
    virtual void valueChanged(const DrawContext& context, ValueControl* control) = 0;

protected:
    ~ControlListener() = default;
};

// A control with a value in 0 to 1 quantised to steps, a tag and a listener.
class ValueControl : public Control {
public:
    ValueControl(const Rect& rect, ControlListener* listener, int32_t tag, uint32_t steps);

    // Draws nothing; every kind draws itself.
    void draw(const DrawContext& context) override;

    void setValue(float v);

    float previousValue = -1.0f;
    float value = 0.0f;
    uint32_t steps = 0;  // 0 or 1: unquantised
    int32_t tag = 0;     // a parameter index, or a command tag below 0
    ControlListener* listener = nullptr;

protected:
    ~ValueControl() override = default;
};
