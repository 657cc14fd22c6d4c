#pragma once

#include <atomic>
#include <memory>

#include "editor/synth_editor_factory.h"
#include "formats/vst3/abi.h"
#include "instance/instance_editor_controller.h"

class Vst3Controller;
class WindowEditor;

// The editor in the host's window: an X11 window id on Linux, idled by the host's run loop, or an
// HWND on Windows, idled by a window timer. Its size is fixed but for the host's content scale.
class Vst3View final : public vst3::IPlugView, public vst3::ITimerHandler, public vst3::IPlugViewContentScaleSupport {
public:
    Vst3View(Vst3Controller& owner, PluginInstance& instance, EditorHostCalls& hostCalls, EditorFactory makeEditor);
    ~Vst3View();

    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_CALL addRef() override;
    uint32_t VST3_CALL release() override;

    vst3::tresult VST3_CALL isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult VST3_CALL attached(void* parent, vst3::FIDString type) override;
    vst3::tresult VST3_CALL removed() override;
    vst3::tresult VST3_CALL onWheel(float) override { return vst3::kResultFalse; }
    vst3::tresult VST3_CALL onKeyDown(vst3::char16, int16_t, int16_t) override { return vst3::kResultFalse; }
    vst3::tresult VST3_CALL onKeyUp(vst3::char16, int16_t, int16_t) override { return vst3::kResultFalse; }
    vst3::tresult VST3_CALL getSize(vst3::ViewRect* size) override;
    vst3::tresult VST3_CALL onSize(vst3::ViewRect* newSize) override;
    vst3::tresult VST3_CALL onFocus(vst3::TBool) override { return vst3::kResultOk; }
    vst3::tresult VST3_CALL setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult VST3_CALL canResize() override { return vst3::kResultFalse; }
    vst3::tresult VST3_CALL checkSizeConstraint(vst3::ViewRect* rect) override;

    void VST3_CALL onTimer() override;

    vst3::tresult VST3_CALL setContentScaleFactor(float factor) override;

    // Shows a value the host or the editor set; any thread.
    void showParameter(int32_t index, float value);
    WindowEditor& editor() { return *windowEditor; }

private:
    void startTimer(void* parent);
    void stopTimer();

    Vst3Controller& owner;
    InstanceEditorController editorController;
    std::unique_ptr<WindowEditor> windowEditor;
    vst3::IPlugFrame* frame = nullptr;
    vst3::IRunLoop* runLoop = nullptr;
    void* timerWindow = nullptr;
    bool timerRunning = false;
    bool open = false;
    std::atomic<uint32_t> references{1};
};
