// claphost edit MODULE [--seconds S] [--png FILE] [--scale F]
// Opens the plug-in's editor embedded in a window at the screen's corner, as a CLAP host does (telling
// it the scale F through gui.set_scale when given): the
// plug-in's timers fire and a block of audio runs every 20 ms, and what the plug-in sends back is
// printed ("gesture N: begin", "param N: VALUE", "gesture N: end"). At the end it prints every
// parameter as "parameter N: VALUE" and can save the window's content as a PNG.
#include <cstdio>
#include <vector>

#include "clap_module.h"
#include "commands.h"
#include "edit_window.h"
#include "plugin_window_session.h"

namespace {

constexpr uint32_t kBlockFrames = 256;

#if defined(_WIN32)
constexpr const char* kWindowApi = kClapWindowApiWin32;
#else
constexpr const char* kWindowApi = kClapWindowApiX11;
#endif

void tick(ClapModule& module, std::vector<float>& left, std::vector<float>& right) {
    module.fireTimers();
    module.process(kBlockFrames, left.data(), right.data());
    for (const ClapModule::OutEvent& event : module.takeOutEvents()) {
        if (event.type == kClapEventParamValue) std::printf("param %u: %.9g\n", event.param, event.value);
        else if (event.type == kClapEventParamGestureBegin) std::printf("gesture %u: begin\n", event.param);
        else if (event.type == kClapEventParamGestureEnd) std::printf("gesture %u: end\n", event.param);
    }
    std::fflush(stdout);
}

}  // namespace

int editCommand(const Arguments& args) {
    if (args.positional().size() != 2 || !args.unknown({"seconds", "png", "scale"}).empty()) {
        std::fprintf(stderr, "usage: claphost edit MODULE [--seconds S] [--png FILE] [--scale F]\n");
        return 2;
    }
    ClapModule module;
    if (!module.open(args.positional()[1], 48000, kBlockFrames)) {
        std::fprintf(stderr, "%s\n", module.error().c_str());
        return 1;
    }
    const clap_plugin* plugin = module.plugin();
    const auto* gui = module.extension<clap_plugin_gui>(kClapGuiId);
    uint32_t width = 0, height = 0;
    if (gui == nullptr || !gui->is_api_supported(plugin, kWindowApi, false) ||
        !gui->create(plugin, kWindowApi, false) ||
        (!args.text("scale", "").empty() && !gui->set_scale(plugin, args.number("scale", 1))) ||
        !gui->get_size(plugin, &width, &height)) {
        std::fprintf(stderr, "the plug-in has no embedded %s editor\n", kWindowApi);
        return 1;
    }
    EditWindow window;
    if (!window.create(static_cast<int32_t>(width), static_cast<int32_t>(height))) return 1;
    clap_window parent{};
    parent.api = kWindowApi;
#if defined(_WIN32)
    parent.win32 = window.handle();
#else
    parent.x11 = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window.handle()));
#endif
    if (!gui->set_parent(plugin, &parent) || !gui->show(plugin)) {
        std::fprintf(stderr, "the editor did not open\n");
        return 1;
    }
    std::printf("editor open\n");
    std::fflush(stdout);

    std::vector<float> left(kBlockFrames), right(kBlockFrames);
    runPluginWindow(window, args.number("seconds", 2), [&] { tick(module, left, right); });
    const std::string pngPath = args.text("png", "");
    const bool saved = saveWindowPicture(window, pngPath);
    gui->destroy(plugin);
    const auto* params = module.extension<clap_plugin_params>(kClapParamsId);
    for (uint32_t index = 0; params != nullptr && index < params->count(plugin); ++index) {
        double value = 0;
        params->get_value(plugin, index, &value);
        std::printf("parameter %u: %.9g\n", index, value);
    }
    if (!saved) {
        std::fprintf(stderr, "cannot save the window to %s\n", pngPath.c_str());
        return 1;
    }
    return 0;
}
