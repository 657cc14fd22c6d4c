// vst3host edit BUNDLE [--seconds S] [--png FILE] [--scale F]
// Opens the plug-in's editor view embedded in a window at the screen's corner, as a VST3 host does (with
// the content scale F given through IPlugViewContentScaleSupport before it opens, when given): on
// Linux the host's run loop fires the view's timers, and a block of audio runs every 20 ms, taking the
// edits the controller reported. What the controller reports is printed ("gesture N: begin",
// "param N: VALUE", "gesture N: end"). At the end it prints every parameter as "parameter N: VALUE" and
// can save the window's content as a PNG.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "arguments.h"
#include "edit_window.h"
#include "plugin_window_session.h"
#include "vst3_plugin.h"

int editCommand(const Arguments& args);

namespace {

constexpr int32_t kBlockFrames = 256;

#if defined(_WIN32)
constexpr const char* kPlatformType = vst3::kPlatformTypeHwnd;
#else
constexpr const char* kPlatformType = vst3::kPlatformTypeX11EmbedWindowId;
#endif

// The component handler: prints what the controller reports and queues its edits for the processor.
class EditHandler final : public HostObject<vst3::IComponentHandler> {
public:
    vst3::tresult VST3_CALL beginEdit(vst3::ParamID id) override {
        std::printf("gesture %u: begin\n", id);
        return vst3::kResultOk;
    }
    vst3::tresult VST3_CALL performEdit(vst3::ParamID id, vst3::ParamValue value) override {
        std::printf("param %u: %.9g\n", id, value);
        pending.add(id, 0, value);
        return vst3::kResultOk;
    }
    vst3::tresult VST3_CALL endEdit(vst3::ParamID id) override {
        std::printf("gesture %u: end\n", id);
        return vst3::kResultOk;
    }
    vst3::tresult VST3_CALL restartComponent(int32_t) override { return vst3::kResultOk; }

    ParameterChanges pending;
};

// The view's frame, and on Linux the run loop whose timers the host fires.
class EditFrame final : public vst3::IPlugFrame
#if !defined(_WIN32)
    ,
                        public vst3::IRunLoop
#endif
{
public:
    explicit EditFrame(EditWindow& window) : window(window) {}

    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** object) override {
        if (vst3::kFUnknownIid == iid || vst3::kIPlugFrameIid == iid) *object = static_cast<vst3::IPlugFrame*>(this);
#if !defined(_WIN32)
        else if (vst3::kIRunLoopIid == iid) *object = static_cast<vst3::IRunLoop*>(this);
#endif
        else {
            *object = nullptr;
            return vst3::kNoInterface;
        }
        return vst3::kResultOk;
    }
    uint32_t VST3_CALL addRef() override { return 1; }
    uint32_t VST3_CALL release() override { return 1; }

    vst3::tresult VST3_CALL resizeView(vst3::IPlugView* view, vst3::ViewRect* size) override {
        if (size == nullptr) return vst3::kInvalidArgument;
        window.resize(size->right - size->left, size->bottom - size->top);
        return view != nullptr ? view->onSize(size) : vst3::kResultOk;
    }

#if !defined(_WIN32)
    vst3::tresult VST3_CALL registerEventHandler(vst3::IEventHandler*, int) override { return vst3::kResultOk; }
    vst3::tresult VST3_CALL unregisterEventHandler(vst3::IEventHandler*) override { return vst3::kResultOk; }
    vst3::tresult VST3_CALL registerTimer(vst3::ITimerHandler* handler, uint64_t) override {
        timers.push_back(handler);
        return vst3::kResultOk;
    }
    vst3::tresult VST3_CALL unregisterTimer(vst3::ITimerHandler* handler) override {
        std::erase(timers, handler);
        return vst3::kResultOk;
    }
#endif

    void fireTimers() {
        for (vst3::ITimerHandler* timer : std::vector<vst3::ITimerHandler*>(timers)) timer->onTimer();
    }

private:
    EditWindow& window;
    std::vector<vst3::ITimerHandler*> timers;
};

void tick(Vst3Plugin& plugin, EditFrame& frame, EditHandler& handler, std::vector<float>& left,
          std::vector<float>& right) {
    frame.fireTimers();
    EventList events;
    ParameterChanges changes = std::move(handler.pending);
    handler.pending = {};
    plugin.process(kBlockFrames, left.data(), right.data(), events, changes);
    std::fflush(stdout);
}

}  // namespace

int editCommand(const Arguments& args) {
    if (args.positional().size() != 2 || !args.unknown({"seconds", "png", "scale"}).empty()) {
        std::fprintf(stderr, "usage: vst3host edit BUNDLE [--seconds S] [--png FILE] [--scale F]\n");
        return 2;
    }
    Vst3Plugin plugin;
    std::string error;
    if (!plugin.open(args.positional()[1], error) || !plugin.start(48000, kBlockFrames, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    EditHandler handler;
    plugin.controller().setComponentHandler(&handler);
    vst3::IPlugView* view = plugin.controller().createView(vst3::kEditorViewType);
    vst3::ViewRect size{};
    if (view != nullptr && !args.text("scale", "").empty()) {
        void* scaling = nullptr;
        if (view->queryInterface(vst3::kIPlugViewContentScaleSupportIid.bytes, &scaling) != vst3::kResultOk ||
            static_cast<vst3::IPlugViewContentScaleSupport*>(scaling)->setContentScaleFactor(
                static_cast<float>(args.number("scale", 1))) != vst3::kResultOk) {
            std::fprintf(stderr, "the editor takes no content scale\n");
            return 1;
        }
        static_cast<vst3::IPlugViewContentScaleSupport*>(scaling)->release();
    }
    if (view == nullptr || view->isPlatformTypeSupported(kPlatformType) != vst3::kResultTrue ||
        view->getSize(&size) != vst3::kResultOk) {
        std::fprintf(stderr, "the plug-in has no %s editor\n", kPlatformType);
        return 1;
    }
    EditWindow window;
    EditFrame frame(window);
    if (!window.create(size.right - size.left, size.bottom - size.top)) return 1;
    view->setFrame(&frame);
    if (view->attached(window.handle(), kPlatformType) != vst3::kResultOk) {
        std::fprintf(stderr, "the editor did not open\n");
        return 1;
    }
    std::printf("editor open\n");
    std::fflush(stdout);

    std::vector<float> left(kBlockFrames), right(kBlockFrames);
    runPluginWindow(window, args.number("seconds", 2), [&] { tick(plugin, frame, handler, left, right); });
    const std::string pngPath = args.text("png", "");
    const bool saved = saveWindowPicture(window, pngPath);
    view->removed();
    view->setFrame(nullptr);
    view->release();
    plugin.controller().setComponentHandler(nullptr);
    for (int32_t index = 0; index < plugin.controller().getParameterCount(); ++index) {
        vst3::ParameterInfo info;
        if (plugin.controller().getParameterInfo(index, info) == vst3::kResultOk)
            std::printf("parameter %u: %.9g\n", info.id, plugin.controller().getParamNormalized(info.id));
    }
    if (!saved) {
        std::fprintf(stderr, "cannot save the window to %s\n", pngPath.c_str());
        return 1;
    }
    return 0;
}
