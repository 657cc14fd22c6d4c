#include "formats/vst3/vst3_view.h"

#include <cstring>

#include "editor/window_editor.h"
#include "formats/vst3/vst3_controller.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// The editor's idle interval: what a drag's display and the voice meter need.
constexpr uint32_t kIdleMilliseconds = 25;

#if defined(_WIN32)
constexpr const char* kPlatformType = vst3::kPlatformTypeHwnd;

void CALLBACK idleTimer(HWND, UINT, UINT_PTR id, DWORD) { reinterpret_cast<Vst3View*>(id)->onTimer(); }
#else
constexpr const char* kPlatformType = vst3::kPlatformTypeX11EmbedWindowId;
#endif

}  // namespace

Vst3View::Vst3View(Vst3Controller& owner, PluginInstance& instance, EditorHostCalls& hostCalls,
                   EditorFactory makeEditor)
    : owner(owner), editorController(instance, hostCalls), windowEditor(makeEditor(editorController)) {
    owner.addRef();
    for (int32_t index = kProgramParamCount - 1; index >= 0; --index)
        windowEditor->setParameter(index, instance.parameterValue(index));
}

Vst3View::~Vst3View() {
    removed();
    setFrame(nullptr);
    owner.viewClosed(this);
    owner.release();
}

vst3::tresult Vst3View::queryInterface(const vst3::TUID iid, void** object) {
    if (object == nullptr) return vst3::kInvalidArgument;
    if (vst3::kFUnknownIid == iid || vst3::kIPlugViewIid == iid) *object = static_cast<vst3::IPlugView*>(this);
    else if (vst3::kITimerHandlerIid == iid) *object = static_cast<vst3::ITimerHandler*>(this);
    else if (vst3::kIPlugViewContentScaleSupportIid == iid)
        *object = static_cast<vst3::IPlugViewContentScaleSupport*>(this);
    else {
        *object = nullptr;
        return vst3::kNoInterface;
    }
    addRef();
    return vst3::kResultOk;
}

uint32_t Vst3View::addRef() { return references.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t Vst3View::release() {
    const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

vst3::tresult Vst3View::isPlatformTypeSupported(vst3::FIDString type) {
    return type != nullptr && std::strcmp(type, kPlatformType) == 0 ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::tresult Vst3View::attached(void* parent, vst3::FIDString type) {
    if (parent == nullptr || isPlatformTypeSupported(type) != vst3::kResultTrue) return vst3::kInvalidArgument;
    if (open) return vst3::kResultFalse;
    if (!windowEditor->open(parent)) return vst3::kResultFalse;
    open = true;
    startTimer(parent);
    return vst3::kResultOk;
}

vst3::tresult Vst3View::removed() {
    if (!open) return vst3::kResultFalse;
    stopTimer();
    windowEditor->close();
    open = false;
    return vst3::kResultOk;
}

vst3::tresult Vst3View::getSize(vst3::ViewRect* size) {
    if (size == nullptr) return vst3::kInvalidArgument;
    *size = {0, 0, windowEditor->width(), windowEditor->height()};
    return vst3::kResultOk;
}

vst3::tresult Vst3View::onSize(vst3::ViewRect* newSize) {
    if (newSize == nullptr) return vst3::kInvalidArgument;
    return checkSizeConstraint(newSize);
}

vst3::tresult Vst3View::checkSizeConstraint(vst3::ViewRect* rect) {
    if (rect == nullptr) return vst3::kInvalidArgument;
    rect->right = rect->left + windowEditor->width();
    rect->bottom = rect->top + windowEditor->height();
    return vst3::kResultOk;
}

vst3::tresult Vst3View::setFrame(vst3::IPlugFrame* newFrame) {
    if (newFrame != nullptr) newFrame->addRef();
    if (frame != nullptr) frame->release();
    frame = newFrame;
#if !defined(_WIN32)
    // The run loop comes with the frame, and the timer with the run loop.
    stopTimer();
    if (runLoop != nullptr) runLoop->release();
    runLoop = nullptr;
    void* found = nullptr;
    if (frame != nullptr && frame->queryInterface(vst3::kIRunLoopIid.bytes, &found) == vst3::kResultOk)
        runLoop = static_cast<vst3::IRunLoop*>(found);
    if (open) startTimer(nullptr);
#endif
    return vst3::kResultOk;
}

void Vst3View::onTimer() {
    if (!open) return;
    owner.idle();
    windowEditor->idle();
}

vst3::tresult Vst3View::setContentScaleFactor(float factor) {
    if (!(factor > 0)) return vst3::kInvalidArgument;
    const int32_t width = windowEditor->width();
    windowEditor->setScale(factor);
    // An open view asks its frame for the new size.
    if (open && frame != nullptr && windowEditor->width() != width) {
        vst3::ViewRect size{0, 0, windowEditor->width(), windowEditor->height()};
        frame->resizeView(this, &size);
    }
    return vst3::kResultOk;
}

void Vst3View::showParameter(int32_t index, float value) { windowEditor->setParameter(index, value); }

void Vst3View::startTimer(void* parent) {
#if defined(_WIN32)
    if (SetTimer(static_cast<HWND>(parent), reinterpret_cast<UINT_PTR>(this), kIdleMilliseconds, idleTimer) != 0)
        timerWindow = parent;
#else
    (void)parent;
    if (runLoop != nullptr && !timerRunning)
        timerRunning = runLoop->registerTimer(this, kIdleMilliseconds) == vst3::kResultOk;
#endif
}

void Vst3View::stopTimer() {
#if defined(_WIN32)
    if (timerWindow != nullptr) KillTimer(static_cast<HWND>(timerWindow), reinterpret_cast<UINT_PTR>(this));
    timerWindow = nullptr;
#else
    if (runLoop != nullptr && timerRunning) runLoop->unregisterTimer(this);
    timerRunning = false;
#endif
}
