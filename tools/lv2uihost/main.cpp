// lv2uihost BUNDLE [--seconds S] [--png FILE] [--scale F]
// Runs the plug-in of BUNDLE and opens its editor in a window at the screen's corner, as an LV2 host
// does (giving it ui:scaleFactor F when asked to, and sizing the window as the editor's ui:resize
// calls ask, each printed as "resize W x H"): the editor's port writes go to the plug-in before its next block (each
// control write printed as "port N: VALUE", each touch gesture as "touch N: grabbed" or "touch N: released"), and the
// plug-in's output ports and notify messages go to the editor, which idles every 20 ms. At the end it prints every
// parameter port as "parameter N: VALUE" and can save the window's content as a PNG.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "arguments.h"
#include "edit_window.h"
#include "formats/lv2/uris.h"
#include "lv2_instance.h"
#include "formats/lv2/port_layout.h"
#include "png/png.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kEventInterval = std::chrono::milliseconds(5);
constexpr auto kIdleInterval = std::chrono::milliseconds(20);
constexpr uint32_t kBlockFrames = 256;
constexpr int32_t kEditorWidth = 504;
constexpr int32_t kEditorHeight = 352;

struct Session {
    Lv2Instance plugin;
    LV2_URID eventTransfer = 0;
    // Atom messages from the editor, each a whole atom, for the plug-in's next block.
    std::vector<std::vector<uint8_t>> messages;
};

void writeFromEditor(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
    auto& session = *static_cast<Session*>(controller);
    if (protocol == 0 && size == sizeof(float) && port < kPortCount) {
        const float value = *static_cast<const float*>(buffer);
        session.plugin.control(port) = value;
        std::printf("port %u: %.9g\n", port, static_cast<double>(value));
        std::fflush(stdout);
    } else if (protocol == session.eventTransfer && port == kMidiInputPort && size >= sizeof(LV2_Atom)) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        session.messages.emplace_back(bytes, bytes + size);
    }
}

int resizeFromEditor(LV2UI_Feature_Handle handle, int width, int height) {
    static_cast<EditWindow*>(handle)->resize(width, height);
    std::printf("resize %d x %d\n", width, height);
    std::fflush(stdout);
    return 0;
}

void touchFromEditor(LV2UI_Feature_Handle, uint32_t port, bool grabbed) {
    std::printf("touch %u: %s\n", port, grabbed ? "grabbed" : "released");
    std::fflush(stdout);
}

// One block of the plug-in, then its outputs to the editor.
void runBlock(Session& session, const LV2UI_Descriptor* ui, LV2UI_Handle handle, float (&shown)[kPortCount]) {
    session.plugin.clearEvents();
    for (const std::vector<uint8_t>& message : session.messages) {
        LV2_Atom atom;
        std::memcpy(&atom, message.data(), sizeof atom);
        session.plugin.addEvent(0, atom.type, message.data() + sizeof atom, atom.size);
    }
    session.messages.clear();
    session.plugin.run(kBlockFrames);
    for (uint32_t port : {kPlayingProgramPort, kSoundingVoicesPort}) {
        const float value = session.plugin.control(port);
        if (value != shown[port]) ui->port_event(handle, port, sizeof value, 0, &value);
        shown[port] = value;
    }
    const LV2_Atom_Sequence* notify = session.plugin.outputSequence();
    const auto* body = reinterpret_cast<const uint8_t*>(&notify->body);
    for (uint32_t offset = sizeof(LV2_Atom_Sequence_Body); offset + sizeof(LV2_Atom_Event) <= notify->atom.size;) {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + offset);
        ui->port_event(handle, kNotifyPort, sizeof(LV2_Atom) + event->body.size, session.eventTransfer, &event->body);
        offset += atomEventStride(event->body.size);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments args(argc - 1, argv + 1, {});
    if (args.positional().size() != 1 || !args.unknown({"seconds", "png", "scale"}).empty()) {
        std::fprintf(stderr, "usage: lv2uihost BUNDLE [--seconds S] [--png FILE] [--scale F]\n");
        return 2;
    }
    const std::string bundle = args.positional()[0];
    Session session;
    if (!session.plugin.open(bundle + "/brelvox.so", bundle, BRELVOX_LV2_URI, 48000, kPortCount)) {
        std::fprintf(stderr, "%s\n", session.plugin.error().c_str());
        return 1;
    }
    for (int index = 0; index < kParamCount; ++index)
        session.plugin.control(static_cast<uint32_t>(index)) = static_cast<float>(parameterDefault(index));
    session.plugin.control(kClipOutputPort) = 1;
    std::vector<float> left(kBlockFrames), right(kBlockFrames);
    session.plugin.connectAudio(kLeftOutputPort, left.data());
    session.plugin.connectAudio(kRightOutputPort, right.data());
    session.plugin.connectSequence(kMidiInputPort);
    session.plugin.connectOutputSequence(kNotifyPort, kNotifyCapacity);
    session.plugin.activate();
    session.eventTransfer = session.plugin.map(LV2_ATOM_EVENT_TRANSFER_URI);

    void* library = dlopen((bundle + "/brelvox_ui.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entry = library ? reinterpret_cast<LV2UI_Descriptor_Function>(dlsym(library, "lv2ui_descriptor")) : nullptr;
    const LV2UI_Descriptor* ui = entry ? entry(0) : nullptr;
    if (ui == nullptr) {
        std::fprintf(stderr, "no editor in %s: %s\n", bundle.c_str(), library ? "no descriptor" : dlerror());
        return 1;
    }
    EditWindow window;
    if (!window.create(kEditorWidth, kEditorHeight)) return 1;
    const LV2_Feature mapFeature = {LV2_URID_MAP_URI, const_cast<LV2_URID_Map*>(&session.plugin.uridMapFeature())};
    const LV2_Feature parentFeature = {LV2_UI_PARENT_URI, window.handle()};
    const LV2_Feature idleFeature = {LV2_UI_IDLE_INTERFACE_URI, nullptr};
    LV2UI_Touch touch = {nullptr, touchFromEditor};
    const LV2_Feature touchFeature = {LV2_UI_TOUCH_URI, &touch};
    LV2UI_Resize resize = {&window, resizeFromEditor};
    const LV2_Feature resizeFeature = {LV2_UI_RESIZE_URI, &resize};
    const auto scaleFactor = static_cast<float>(args.number("scale", 0));
    const LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, session.plugin.map(LV2_UI_SCALE_FACTOR_URI),
                                           sizeof scaleFactor, session.plugin.map(LV2_ATOM_FLOAT_URI), &scaleFactor},
                                          {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature optionsFeature = {LV2_OPTIONS_OPTIONS_URI, const_cast<LV2_Options_Option*>(options)};
    std::vector<const LV2_Feature*> features = {&mapFeature, &parentFeature, &idleFeature, &touchFeature,
                                                &resizeFeature};
    if (args.has("scale")) features.push_back(&optionsFeature);
    features.push_back(nullptr);
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle =
        ui->instantiate(ui, BRELVOX_LV2_URI, bundle.c_str(), writeFromEditor, &session, &widget, features.data());
    const auto* idle = static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI_IDLE_INTERFACE_URI));
    if (handle == nullptr || widget == nullptr || idle == nullptr) {
        std::fprintf(stderr, "the editor did not open\n");
        return 1;
    }
    std::printf("editor open\n");
    std::fflush(stdout);

    float shown[kPortCount] = {};
    const double seconds = args.number("seconds", 2);
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto nextIdle = Clock::now();
    while (Clock::now() < end && window.processEvents()) {
        if (Clock::now() >= nextIdle) {
            runBlock(session, ui, handle, shown);
            if (idle->idle(handle) != 0) break;
            nextIdle = Clock::now() + kIdleInterval;
        }
        std::this_thread::sleep_for(kEventInterval);
    }
    runBlock(session, ui, handle, shown);
    idle->idle(handle);
    const std::string pngPath = args.text("png", "");
    RgbImage image;
    const bool saved = pngPath.empty() || (window.capture(image) && writePngFile(pngPath.c_str(), image));
    ui->cleanup(handle);
    for (int index = 0; index < kParamCount; ++index)
        std::printf("parameter %d: %.9g\n", index,
                    static_cast<double>(session.plugin.control(static_cast<uint32_t>(index))));
    if (!saved) {
        std::fprintf(stderr, "cannot save the window to %s\n", pngPath.c_str());
        return 1;
    }
    return 0;
}
