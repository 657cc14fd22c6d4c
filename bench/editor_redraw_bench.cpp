// What the editor's redraws cost at 1x, 2x and 3x: a full redraw of the main page and the redraw of
// one slider that every step of a drag makes, each drawn into the canvas and presented into window
// memory as the X11 and DirectDraw canvases present it, without the copy to the screen.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/control.h"
#include "editor/memory_canvas.h"
#include "editor/synth_editor.h"
#include "editor/system_file_dialog.h"
#include "instance/instance_editor_controller.h"
#include "instance/plugin_instance.h"

namespace {

// A window system whose windows are memory canvases at the scale asked.
class MemoryWindowSystem : public WindowSystem {
public:
    void createWindow(Control& root, int32_t scale) override {
        auto canvas = std::make_unique<MemoryCanvas>(root.rect.width(), root.rect.height(), 32, 0, 0, scale);
        canvas->activate();
        root.canvas = std::move(canvas);
        root.window = this;
        root.alive = true;
        size = {0, 0, root.rect.width() * scale, root.rect.height() * scale};
    }
    void destroyWindow(Control& root) override { root.window = nullptr; }
    bool windowRect(WindowHandle, Rect& screenRect) override {
        screenRect = size;
        return true;
    }
    void invalidateRect(WindowHandle, const Rect&) override {}
    uint32_t pollButtons() override { return 0; }
    bool takeRelease(WindowHandle, uint32_t, Point&) override { return false; }
    Point cursorPosition() override { return {}; }

private:
    Rect size;
};

class SilentHost : public EditorHostCalls {
public:
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}
    void parameterEdited(int32_t, float) override {}
    void programSelected() override {}
    void programsChanged() override {}
    void keepHostAlive() override {}
};

// An editor open on the main page at the benchmark's scale.
struct OpenEditor {
    explicit OpenEditor(int32_t scale) : controller(instance, host), editor(controller, windows, systemFileDialog()) {
        editor.setScale(scale);
        editor.open(&parent);
        editor.idle();
    }
    ~OpenEditor() { editor.close(); }

    PluginInstance instance{nullptr, PluginInstance::ProgramFollows::kPlayingProgram};
    SilentHost host;
    InstanceEditorController controller;
    MemoryWindowSystem windows;
    SynthEditor editor;
    int parent = 0;
};

void fullRedraw(benchmark::State& state) {
    OpenEditor open(static_cast<int32_t>(state.range(0)));
    Control& root = *open.editor.rootControl();
    const Rect whole{0, 0, kEditorWidth, kEditorHeight};
    for (auto _ : state) {
        root.drawRegion(root.makeContext(), whole);
        benchmark::ClobberMemory();
    }
}

// The host moves the main page's first slider back and forth; each idle redraws only that slider.
void sliderRedraw(benchmark::State& state) {
    OpenEditor open(static_cast<int32_t>(state.range(0)));
    int32_t index = 0;
    while (open.editor.parameterControl(index) == nullptr) ++index;
    float value = 0.25f;
    for (auto _ : state) {
        open.editor.setParameter(index, value);
        open.editor.idle();
        value = 1.0f - value;
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(fullRedraw)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(sliderRedraw)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
