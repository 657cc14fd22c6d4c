#include "formats/lv2/ui/lv2_synth_ui.h"

#include "editor/system_file_dialog.h"
#include "formats/lv2/uris.h"
#include "formats/lv2/port_layout.h"

Lv2SynthUi::Lv2SynthUi(LV2UI_Write_Function write, LV2UI_Controller host, const LV2_URID_Map& map,
                       const LV2UI_Touch* touch)
    : eventTransfer(map.map(map.handle, LV2_ATOM_EVENT_TRANSFER_URI)),
      chunkType(map.map(map.handle, LV2_ATOM_CHUNK_URI)),
      controller(write, host, eventTransfer, chunkType, touch),
      editor(controller, platformWindowSystem(), systemFileDialog()) {}

Lv2SynthUi::~Lv2SynthUi() { editor.close(); }

void* Lv2SynthUi::open(void* parent, double scaleFactor, const LV2UI_Resize* resize) {
    editor.setScale(scaleFactor);
    editor.open(parent);
    Control* root = editor.rootControl();
    if (root == nullptr || !root->alive) return nullptr;
    if (resize != nullptr && resize->ui_resize != nullptr)
        resize->ui_resize(resize->handle, editor.width(), editor.height());
    return root->window;
}

void Lv2SynthUi::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (format == 0 && size == sizeof(float)) {
        controller.controlChanged(port, *static_cast<const float*>(buffer));
        if (port < static_cast<uint32_t>(kParamCount))
            editor.setParameter(static_cast<int32_t>(port), controller.getParameter(static_cast<int32_t>(port)));
        else if (port == kPlayingProgramPort) showAllParameters();
        return;
    }
    if (format != eventTransfer || size < sizeof(LV2_Atom)) return;
    const auto* atom = static_cast<const LV2_Atom*>(buffer);
    if (atom->type == chunkType && atom->size <= size - sizeof(LV2_Atom) &&
        controller.sessionArrived(reinterpret_cast<const uint8_t*>(atom + 1), atom->size))
        showAllParameters();
}

void Lv2SynthUi::showAllParameters() {
    for (int32_t index = 0; index < kParamCount; ++index) editor.setParameter(index, controller.getParameter(index));
}

int Lv2SynthUi::idle() {
    // Asked here rather than while instantiating, before which a host need not take writes.
    if (!sessionAsked) {
        controller.requestSession();
        sessionAsked = true;
    }
    editor.idle();
    return editor.opened() ? 0 : 1;
}
