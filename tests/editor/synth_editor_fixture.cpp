#include "synth_editor_fixture.h"

#include <memory>

#include "formats/vst2/vst2_editor.h"

namespace {

intptr_t recordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float) {
    SynthEditorFixture::calls.push_back({opcode, index});
    return opcode == audioMasterVersion ? 2300 : 0;
}

std::string textLine(const TextBox* box, int line) {
    if (box == nullptr || line >= box->lineCount || box->lines[line] == nullptr) return {};
    return box->lines[line];
}

}  // namespace

std::vector<HostCall> SynthEditorFixture::calls;

SynthEditorFixture::SynthEditorFixture(bool openNow) {
    calls.clear();
    plugin = new SynthPlugin(recordingHost);
    auto made = std::make_unique<SynthEditor>(plugin->controller(), window, dialog);
    editor = made.get();
    plugin->setEditor(new Vst2Editor(plugin, std::move(made)));
    if (openNow) open();
}

SynthEditorFixture::~SynthEditorFixture() {
    if (editor->opened()) editor->close();
    delete plugin;
}

void SynthEditorFixture::open() { editor->open(&parentWindow); }

bool SynthEditorFixture::click(Point point, uint32_t buttons, int polls) {
    window.press(point, buttons, polls);
    Control* root = editor->rootControl();
    return root->mouseDown(root->makeContext(), point);
}

std::string SynthEditorFixture::statusLine(int line) const { return textLine(editor->status(), line); }

void SynthEditorFixture::startBlock() {
    float* outputs[2] = {};
    plugin->processReplacing(nullptr, outputs, 0);
}

void SynthEditorFixture::playNote(uint8_t note) { sendMidi(0x90, note, 100); }

void SynthEditorFixture::sendMidi(uint8_t status, uint8_t data1, uint8_t data2) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    VstEvent* pointers[2] = {reinterpret_cast<VstEvent*>(&event)};
    VstEvents events{1, 0, {pointers[0], nullptr}};
    plugin->processEvents(&events);
}

std::string SynthEditorFixture::voiceText() const { return textLine(editor->voices(), 0); }

int SynthEditorFixture::hostCalls(int32_t opcode, int32_t index) const {
    int count = 0;
    for (const HostCall& call : calls) count += call.opcode == opcode && call.index == index;
    return count;
}
