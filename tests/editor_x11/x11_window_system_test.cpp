#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "editor/button.h"
#include "editor/control.h"
#include "editor/toggle.h"
#include "editor/window_system.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int32_t kWidth = 504;
constexpr int32_t kHeight = 352;
constexpr int kParentX = 30;
constexpr int kParentY = 40;

// A root that records what the window system routes to it.
class RecordingRoot : public Control {
public:
    explicit RecordingRoot(Window parent)
        : Control(Rect{0, 0, kWidth, kHeight}, reinterpret_cast<WindowHandle>(static_cast<uintptr_t>(parent)), nullptr,
                  &platformWindowSystem()) {}

    void drawRegion(const DrawContext& context, const Rect& region) override {
        regions.push_back(region);
        Control::drawRegion(context, region);
    }
    bool mouseDown(const DrawContext& context, Point point) override {
        presses.push_back(point);
        return Control::mouseDown(context, point);
    }

    std::vector<Rect> regions;
    std::vector<Point> presses;
};

// A host's side of the display: its own connection and a parent window at a known place.
class X11WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (!display) GTEST_SKIP() << "no X display";
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), kParentX, kParentY, kWidth, kHeight, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        root = new RecordingRoot(parent);
        ASSERT_TRUE(root->alive);
        settle();
    }
    void TearDown() override {
        if (root) root->release();
        if (display) XCloseDisplay(display);
    }

    Window child() const { return static_cast<Window>(reinterpret_cast<uintptr_t>(root->window)); }

    // Lets the server deliver what the requests so far caused, then dispatches it.
    void settle() {
        XSync(display, False);
        for (int i = 0; i < 20; ++i) {
            root->system->dispatchEvents(*root);
            XSync(display, False);
        }
    }

    uint32_t screenPixel(int x, int y) {
        XImage* image = XGetImage(display, child(), x, y, 1, 1, AllPlanes, ZPixmap);
        uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    Display* display = nullptr;
    Window parent = 0;
    RecordingRoot* root = nullptr;
};

TEST_F(X11WindowSystemTest, PresentedPixelsReachTheWindowInTheVisualsFormat) {
    Canvas& canvas = *root->canvas;
    ASSERT_EQ(canvas.lock(), 0);
    canvas.plotAt(10, 12, 0x123456);
    canvas.plotAt(kWidth - 1, kHeight - 1, 0xFEDCBA);
    canvas.presentRect(0, 0, kWidth, kHeight);
    XSync(display, False);
    EXPECT_EQ(screenPixel(10, 12), 0x123456u);
    EXPECT_EQ(screenPixel(kWidth - 1, kHeight - 1), 0xFEDCBAu);
}

// An X error would end the test program in Xlib's default handler.
TEST_F(X11WindowSystemTest, PresentingBeyondTheCanvasIsClipped) {
    Canvas& canvas = *root->canvas;
    EXPECT_EQ(canvas.presentRect(-20, -20, kWidth + 50, kHeight + 50), 0);
    EXPECT_EQ(canvas.presentRect(kWidth + 1, 0, kWidth + 9, 10), 0);
    EXPECT_EQ(canvas.presentRect(30, 30, 10, 10), 0);
    XSync(display, False);
    canvas.deactivate();
    EXPECT_EQ(canvas.presentRect(0, 0, 10, 10), 1);
}

TEST_F(X11WindowSystemTest, InvalidatedAreaIsDrawnAtTheNextDispatch) {
    root->regions.clear();
    root->system->invalidateRect(root->window, Rect{5, 6, 20, 30});
    root->system->invalidateRect(root->window, Rect{8, 8, 8, 40});
    settle();
    ASSERT_EQ(root->regions.size(), 1u);
    EXPECT_EQ(root->regions[0], (Rect{5, 6, 20, 30}));
}

TEST_F(X11WindowSystemTest, PaintDuringAGestureTakesOnlyExposures) {
    root->regions.clear();
    root->system->invalidateRect(root->window, Rect{0, 0, 10, 10});
    root->system->invalidateRect(root->window, Rect{100, 50, 120, 60});
    XSync(display, False);
    root->system->dispatchOnePaint(*root);
    ASSERT_EQ(root->regions.size(), 1u);
    EXPECT_EQ(root->regions[0], (Rect{0, 0, 120, 60}));
}

TEST_F(X11WindowSystemTest, PressesOfTheThreeButtonsReachTheRootAndTheWheelDoesNot) {
    for (unsigned button : {1u, 2u, 3u, 4u, 5u}) {
        XEvent event{};
        event.xbutton.type = ButtonPress;
        event.xbutton.display = display;
        event.xbutton.window = child();
        event.xbutton.button = button;
        event.xbutton.x = static_cast<int>(button) * 10;
        event.xbutton.y = 7;
        XSendEvent(display, child(), False, ButtonPressMask, &event);
    }
    settle();
    ASSERT_EQ(root->presses.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(root->presses[i].x, (i + 1) * 10);
        EXPECT_EQ(root->presses[i].y, 7);
    }
}

class CountingListener : public ControlListener {
public:
    void valueChanged(const DrawContext&, ValueControl* control) override { ++changes[control]; }
    std::map<ValueControl*, int> changes;
};

// No button is held on this display, so a gesture's polls find it up from the start: only the
// queued release shows that the press ended in a click.
TEST_F(X11WindowSystemTest, PressAndReleaseQueuedBeforeTheDispatchActOnce) {
    CountingListener listener;
    auto* button = new Button({10, 10, 58, 22}, "Load", &listener, -1);
    auto* toggle = new Toggle({100, 10, 116, 26}, &listener, -6);
    for (ValueControl* control : {static_cast<ValueControl*>(button), static_cast<ValueControl*>(toggle)}) {
        root->addChild(control);
        control->release();
    }
    for (Point at : {Point{20, 15}, Point{105, 15}}) {
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.display = display;
            event.xbutton.window = child();
            event.xbutton.button = Button1;
            event.xbutton.x = at.x;
            event.xbutton.y = at.y;
            XSendEvent(display, child(), False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }
    }
    settle();
    EXPECT_EQ(root->presses.size(), 2u);
    EXPECT_EQ(listener.changes[button], 1);
    EXPECT_EQ(listener.changes[toggle], 1);
    EXPECT_EQ(toggle->value, 1.0f);
}

TEST_F(X11WindowSystemTest, WindowRectangleIsOnTheScreen) {
    Rect screen;
    ASSERT_TRUE(root->system->windowRect(root->window, screen));
    EXPECT_EQ(screen, (Rect{kParentX, kParentY, kParentX + kWidth, kParentY + kHeight}));
    DrawContext context = root->makeContext();
    EXPECT_EQ(root->canvas->originX, kParentX);
    EXPECT_EQ(context.rect, (Rect{0, 0, kWidth, kHeight}));
}

TEST_F(X11WindowSystemTest, ParentGrowingFromOnePixelExposesTheRest) {
    XResizeWindow(display, parent, 1, 1);
    settle();
    root->regions.clear();
    XResizeWindow(display, parent, kWidth, kHeight);
    settle();
    Rect drawn{kWidth, kHeight, 0, 0};
    for (const Rect& region : root->regions) drawn.unite(region);
    EXPECT_EQ(drawn, (Rect{0, 0, kWidth, kHeight}));
}

// The host may destroy its window, and the editor's with it, before it closes the editor.
TEST_F(X11WindowSystemTest, DestroyedParentEndsTheWindowQuietly) {
    XDestroyWindow(display, parent);
    settle();
    EXPECT_FALSE(root->alive);
    Rect screen;
    EXPECT_FALSE(root->system->windowRect(root->window, screen));
    EXPECT_EQ(root->canvas->presentRect(0, 0, kWidth, kHeight), 1);
    root->release();
    root = nullptr;
    XSync(display, False);
}

}  // namespace
