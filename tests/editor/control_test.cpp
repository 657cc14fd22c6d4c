/*
 * Exercises the control tree behind the editor: rectangles, hit testing, value quantising, dirty
 * tracking, child ownership and coordinates. Most tests hang Probe controls under the fixture's
 * root, call the root and read the probes' counters or the canvas's list of presented rectangles.
 * Rectangles are given relative to the parent and shifted to window coordinates on attachment.
 * Controls are reference counted, so a test that creates one without the fixture releases its own
 * reference.
 */
#include <gtest/gtest.h>

#include "editor/panel.h"
#include "scripted_window.h"

namespace {

// A control that counts what the tree asks of it.
class Probe : public ValueControl {
public:
    explicit Probe(const Rect& rect, uint32_t steps = 0) : ValueControl(rect, nullptr, 0, steps) {}
    void draw(const DrawContext&) override {
        // A control clears its own flag when drawn; otherwise the tree would still report it dirty
        // after a redraw.
        dirty = false;
        ++draws;
    }
    bool mouseDown(const DrawContext&, Point) override {
        ++presses;
        // Returning true claims the click, so the search stops at this probe.
        return true;
    }
    int draws = 0;
    int presses = 0;
};

TEST(RectTest, Operations) {
    // Width is right minus left, yet contains and intersects count the right and bottom edges as
    // inside. Neighbours that share an edge therefore both contain it.
    const Rect r{10, 5, 30, 25};
    EXPECT_EQ(r.width(), 20);
    EXPECT_EQ(r.height(), 20);
    EXPECT_TRUE(r.contains({30, 25})) << "right and bottom edges are inside";
    EXPECT_FALSE(r.contains({31, 25}));
    EXPECT_TRUE(r.intersects({30, 25, 40, 40})) << "touching corners intersect";
    EXPECT_FALSE(r.intersects({31, 0, 40, 40}));
    EXPECT_TRUE((Rect{5, 5, 5, 9}).isEmpty());
    Rect u = r;
    // Without the empty check this would stretch the union to the origin.
    u.unite({0, 0, 0, 0});
    EXPECT_EQ(u, r) << "an empty rectangle adds nothing";
    u.unite({0, 20, 12, 40});
    EXPECT_EQ(u, (Rect{0, 5, 30, 40}));
}

TEST(ControlTest, SharedEdgeHitsTheControlAddedLater) {
    EditorFixture f;
    Probe* first = f.add(new Probe({0, 0, 10, 10}));
    Probe* second = f.add(new Probe({10, 0, 20, 10}));
    // Both probes contain x = 10, and children are searched from the last added to the first.
    EXPECT_TRUE(f.root->mouseDown(f.context(), {10, 5}));
    EXPECT_EQ(first->presses, 0);
    EXPECT_EQ(second->presses, 1);
    EXPECT_TRUE(f.root->mouseDown(f.context(), {9, 5}));
    EXPECT_EQ(first->presses, 1);
    EXPECT_FALSE(f.root->mouseDown(f.context(), {50, 50}));
}

TEST(ControlTest, SetValueQuantisesToSteps) {
    struct Case {
        float v;
        uint32_t steps;
        float expected;
    } cases[] = {
        {0.5f, 2, 1.0f},  {0.5f, 3, 0.5f}, {0.5f, 0, 0.5f},
        {0.49f, 2, 0.0f}, {0.5f, 1, 0.5f}, {1.7f, 0, 1.7f},  // no clamping
    };
    for (const Case& c : cases) {
        Probe* probe = new Probe({0, 0, 1, 1}, c.steps);
        probe->setValue(c.v);
        EXPECT_EQ(probe->value, c.expected) << c.v << " with " << c.steps << " steps";
        EXPECT_EQ(probe->previousValue, 0.0f);
        probe->release();
    }
}

TEST(ControlTest, SettingTheSameValueAgainLeavesTheControlClean) {
    Probe* probe = new Probe({0, 0, 1, 1}, 3);
    // The start value -1 lies outside the normal range, so a first setValue counts as a change.
    EXPECT_EQ(probe->previousValue, -1.0f);
    probe->setValue(0.5f);
    EXPECT_TRUE(probe->dirty);
    probe->dirty = false;
    probe->setValue(0.5f);
    EXPECT_FALSE(probe->dirty);
    probe->setValue(0.6f);
    EXPECT_FALSE(probe->dirty) << "0.6 quantises to the same step";
    probe->release();
}

TEST(ControlTest, RedrawPresentsOneBoundingBoxOfWhatWasDirty) {
    EditorFixture f;
    Probe* a = f.add(new Probe({10, 10, 20, 20}));
    Probe* b = f.add(new Probe({50, 40, 60, 45}));
    Probe* c = f.add(new Probe({0, 100, 30, 120}));
    Probe* empty = f.add(new Probe({150, 140, 150, 149}));
    f.root->redrawIfDirty();
    ASSERT_EQ(f.canvas().presented.size(), 1u);
    EXPECT_EQ(f.canvas().presented[0], (Rect{0, 0, 200, 150})) << "a dirty root draws and presents itself";

    a->setDirty(true);
    b->setDirty(true);
    empty->setDirty(true);
    f.root->redrawIfDirty();
    ASSERT_EQ(f.canvas().presented.size(), 2u);
    // The box is the union of a and b. Had the zero-width probe counted, it would reach to 150,
    // 149.
    EXPECT_EQ(f.canvas().presented[1], (Rect{10, 10, 60, 45}));
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(c->draws, 1) << "clean controls are not touched";
    EXPECT_FALSE(f.root->hasDirty());

    f.root->redrawIfDirty();
    EXPECT_EQ(f.canvas().presented.size(), 2u) << "nothing dirty presents nothing";
}

TEST(ControlTest, DirtyInsideANestedPanelIsFound) {
    EditorFixture f;
    Panel* outer = f.add(new Panel({20, 20, 120, 100}, "Outer", nullptr));
    Probe* inner = f.add(new Probe({5, 15, 25, 25}), outer);
    f.root->redrawIfDirty();
    inner->setDirty(true);
    EXPECT_TRUE(f.root->hasDirty());
    f.root->redrawIfDirty();
    // The inner rectangle 5, 15 is shifted by the panel's 20, 20, and the clean outer panel adds
    // nothing to the presented area.
    EXPECT_EQ(f.canvas().presented.back(), (Rect{25, 35, 45, 45}));
}

TEST(ControlTest, AddingASubtreeMovesItToTheParent) {
    EditorFixture f;
    Panel* parent = f.add(new Panel({10, 20, 110, 120}, "Parent", nullptr));
    Panel* inner = new Panel({0, 0, 50, 50}, "Inner", nullptr);
    Probe* leaf = f.add(new Probe({5, 5, 15, 15}), inner);
    EXPECT_EQ(leaf->rect, (Rect{5, 5, 15, 15}));
    // Attaching the inner panel shifts its whole subtree by the parent's 10, 20, including the
    // leaf that was added earlier.
    f.add(inner, parent);
    EXPECT_EQ(inner->rect, (Rect{10, 20, 60, 70}));
    EXPECT_EQ(leaf->rect, (Rect{15, 25, 25, 35}));
    EXPECT_EQ(leaf->parent, inner);
    EXPECT_EQ(parent->childCount, 1);
    EXPECT_EQ(parent->childCapacity, 1);
}

TEST(ControlTest, ChildrenArrayGrowsOneSlotAtATime) {
    EditorFixture f;
    for (int i = 1; i <= 3; ++i) {
        f.add(new Probe({i, 0, i + 1, 1}));
        EXPECT_EQ(f.root->childCapacity, i);
    }
}

TEST(ControlTest, ParentReleasesChildrenAndGivesBackTheirRelativeRects) {
    ScriptedWindow window;
    Control* root = new Control({0, 0, 50, 50}, &window, &window, &window);
    Panel* panel = new Panel({10, 10, 40, 40}, nullptr, nullptr);
    root->addChild(panel);
    // The parent took its own reference in addChild, so dropping the creator's leaves the panel
    // alive until the root goes.
    panel->release();
    Probe* kept = new Probe({2, 3, 4, 5});
    panel->addChild(kept);
    EXPECT_EQ(kept->refCount, 2);
    root->release();
    EXPECT_EQ(window.windowsDestroyed, 1);
    EXPECT_EQ(kept->refCount, 1) << "the creator's reference survives";
    // While attached the rectangle was 12, 13, 14, 15; detaching subtracts the panel's position so
    // the control can be placed again.
    EXPECT_EQ(kept->rect, (Rect{2, 3, 4, 5}));
    kept->release();
}

TEST(ControlTest, DrawRegionDrawsTheChildrenItTouchesAndPresentsIt) {
    EditorFixture f;
    Probe* inside = f.add(new Probe({10, 10, 20, 20}));
    Probe* outside = f.add(new Probe({100, 100, 120, 120}));
    f.root->drawRegion(f.context(), {15, 15, 40, 40});
    EXPECT_EQ(inside->draws, 1);
    EXPECT_EQ(outside->draws, 0);
    // The requested region is presented as given, not widened to the child that was drawn.
    EXPECT_EQ(f.canvas().presented.back(), (Rect{15, 15, 40, 40}));
}

TEST(ControlTest, ContextTakesTheWindowPlacement) {
    EditorFixture f(64, 48);
    DrawContext context = f.context();
    EXPECT_EQ(context.rect, (Rect{0, 0, 64, 48}));
    // The canvas origin takes the window's position, while the context rectangle stays at 0, 0.
    EXPECT_EQ(f.canvas().originX, 100);
    EXPECT_EQ(f.canvas().originY, 50);
    f.window.play({{kLeftButton, {7, 9}}});
    EXPECT_EQ(pointerPosition(context).x, 7) << "the pointer is in window coordinates";
    EXPECT_EQ(pointerPosition(context).y, 9);
}

}  // namespace
