#pragma once

#include <cstdint>

#include "editor/synth_editor.h"
#include "formats/lv2/ui/lv2_editor_controller.h"

// The synthesiser's editor as an LV2 user interface, embedded in the window the host gives it.
class Lv2SynthUi {
public:
    // touch is the host's gesture feature, or null.
    Lv2SynthUi(LV2UI_Write_Function write, LV2UI_Controller host, const LV2_URID_Map& map, const LV2UI_Touch* touch);
    ~Lv2SynthUi();
    Lv2SynthUi(const Lv2SynthUi&) = delete;
    Lv2SynthUi& operator=(const Lv2SynthUi&) = delete;

    // Opens the editor inside parent at the host's scale factor (0: none given) and tells the host its
    // size through resize, when there is one; its own window, or null when it cannot be made.
    void* open(void* parent, double scaleFactor, const LV2UI_Resize* resize);
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // Non-zero once the editor has closed.
    int idle();

private:
    void showAllParameters();

    LV2_URID eventTransfer;
    LV2_URID chunkType;
    Lv2EditorController controller;
    SynthEditor editor;
    bool sessionAsked = false;
};
