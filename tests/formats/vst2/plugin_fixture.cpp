#include "plugin_fixture.h"

#include <cstring>

intptr_t TestHost::callback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    calls().push_back(opcode);
    switch (opcode) {
    case audioMasterVersion: return version();
    case audioMasterGetSampleRate: return 44100;
    default: return 0;
    }
}

std::vector<int32_t>& TestHost::calls() {
    static std::vector<int32_t> list;
    return list;
}

intptr_t& TestHost::version() {
    static intptr_t answer = 2400;
    return answer;
}

std::unique_ptr<SynthPlugin> makePlugin() { return std::make_unique<SynthPlugin>(TestHost::callback); }

VstMidiEvent midiEvent(int32_t deltaFrames, uint8_t status, uint8_t data1, uint8_t data2) {
    VstMidiEvent event;
    std::memset(&event, 0, sizeof event);
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}

void sendEvents(SynthPlugin& plugin, std::vector<VstMidiEvent> events) {
    std::vector<VstEvent*> pointers;
    for (VstMidiEvent& event : events) pointers.push_back(reinterpret_cast<VstEvent*>(&event));
    // The record's array is declared with two entries and sized by the host.
    std::vector<uint8_t> storage(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<int32_t>(pointers.size());
    if (!pointers.empty()) std::memcpy(list->events, pointers.data(), pointers.size() * sizeof(VstEvent*));
    plugin.processEvents(list);
}

StereoBlock renderReplacing(SynthPlugin& plugin, int32_t frames) {
    StereoBlock block(frames, 0);
    plugin.processReplacing(nullptr, block.outputs(), frames);
    return block;
}

void startBlock(SynthPlugin& plugin) { renderReplacing(plugin, 0); }

void append(StereoBlock& recording, const StereoBlock& block) {
    recording.left.insert(recording.left.end(), block.left.begin(), block.left.end());
    recording.right.insert(recording.right.end(), block.right.begin(), block.right.end());
}
