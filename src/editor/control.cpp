#include "editor/control.h"

#include "editor/window_scale.h"

uint32_t pollButtons(const DrawContext& context) { return context.system ? context.system->pollButtons() : 0; }

bool takeRelease(const DrawContext& context, uint32_t button, Point& position) {
    return context.system && context.system->takeRelease(context.window, button, position);
}

Point pointerPosition(const DrawContext& context) {
    if (!context.system) return {};
    Point screen = context.system->cursorPosition();
    if (!context.canvas) return screen;
    return canvasPoint({screen.x - context.canvas->originX, screen.y - context.canvas->originY}, context.canvas->scale);
}

Control::Control(const Rect& r) : rect(r) {}

Control::Control(const Rect& r, WindowHandle parentWindowHandle, EditorHost* editorHost, WindowSystem* windowSystem,
                 int32_t scale)
    : rect(r), editor(editorHost), system(windowSystem), parentWindow(parentWindowHandle) {
    if (parentWindow && system) system->createWindow(*this, scale);
}

Control::~Control() {
    for (int32_t i = 0; i < childCount; ++i) {
        children[i]->rect.offset(-rect.left, -rect.top);
        children[i]->release();
        children[i] = nullptr;
    }
    delete[] children;
    canvas.reset();
    if (window && system) system->destroyWindow(*this);
}

void Control::release() {
    if (--refCount <= 0) delete this;
}

bool Control::addChild(Control* child) {
    if (childCount == childCapacity) {
        Control** grown = new Control*[childCapacity + 1];
        for (int32_t i = 0; i < childCount; ++i) grown[i] = children[i];
        delete[] children;
        children = grown;
        ++childCapacity;
    }
    children[childCount] = child;
    child->moveBy(rect.left, rect.top);
    child->parent = this;
    child->dirty = true;
    child->retain();
    ++childCount;
    return true;
}

bool Control::hasDirty() const {
    if (dirty) return true;
    for (int32_t i = 0; i < childCount; ++i) {
        if (children[i]->hasDirty()) return true;
    }
    return false;
}

void Control::moveBy(int32_t dx, int32_t dy) {
    rect.offset(dx, dy);
    for (int32_t i = 0; i < childCount; ++i) children[i]->moveBy(dx, dy);
}

void Control::draw(const DrawContext& context) {
    dirty = false;
    for (int32_t i = 0; i < childCount; ++i) children[i]->draw(context);
    if (!parent) presentOwnRect(context);
}

bool Control::mouseDown(const DrawContext& context, Point point) {
    for (int32_t i = childCount - 1; i >= 0; --i) {
        if (children[i]->rect.contains(point)) return children[i]->mouseDown(context, point);
    }
    return false;
}

void Control::beginGesture(int32_t tag) {
    if (parent) parent->beginGesture(tag);
    else if (editor) editor->beginEdit(tag);
}

void Control::endGesture(int32_t tag) {
    if (parent) parent->endGesture(tag);
    else if (editor) editor->endEdit(tag);
}

void Control::yield() {
    if (parent) parent->yield();
    else if (editor) editor->pump();
}

void Control::drawRegion(const DrawContext& context, const Rect& region) {
    dirty = false;
    for (int32_t i = 0; i < childCount; ++i) {
        if (children[i]->rect.intersects(region)) children[i]->draw(context);
    }
    if (!parent && context.canvas) context.canvas->presentRect(region.left, region.top, region.right, region.bottom);
}

void Control::redrawIfDirty() {
    if (!window || !hasDirty()) return;
    collectDirty(makeContext());
}

DrawContext Control::makeContext() {
    DrawContext context{{0, 0, 0, 0}, window, canvas.get(), system};
    Rect screen;
    if (system && system->windowRect(window, screen)) {
        if (canvas) {
            canvas->originX = screen.left;
            canvas->originY = screen.top;
        }
        const int32_t scale = canvas ? canvas->scale : 1;
        context.rect = {0, 0, screen.width() / scale, screen.height() / scale};
    } else {
        // Without a measurable window the control's own size stands in for the window's.
        context.rect = {0, 0, rect.width(), rect.height()};
    }
    return context;
}

Rect Control::collectDirty(const DrawContext& context) {
    if (dirty) {
        draw(context);
        return rect;
    }
    Rect area{rect.right, rect.bottom, rect.left, rect.top};
    for (int32_t i = 0; i < childCount; ++i) {
        if (!children[i]->hasDirty()) continue;
        Rect drawn = children[i]->collectDirty(context);
        if (!drawn.isEmpty()) area.unite(drawn);
    }
    if (!parent && !area.isEmpty() && context.canvas) {
        context.canvas->presentRect(area.left, area.top, area.right, area.bottom);
    }
    return area;
}

void Control::presentOwnRect(const DrawContext& context) const {
    if (context.canvas) context.canvas->presentRect(rect.left, rect.top, rect.right, rect.bottom);
}
