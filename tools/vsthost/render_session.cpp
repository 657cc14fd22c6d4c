#include "render_session.h"

#include <algorithm>
#include <cstring>

#include "host_callback.h"

RenderSession::RenderSession(PluginLibrary& plugin, float sampleRate, int32_t blockSize, ProcessMode mode,
                             float prefill)
    : plugin(plugin), prefill(prefill) {
    const bool announced = (plugin.effect()->flags & effFlagsCanReplacing) != 0;
    useReplacing = mode == ProcessMode::replacing || (mode == ProcessMode::announced && announced);
    hostState().sampleRate = sampleRate;
    hostState().blockSize = blockSize;
    plugin.dispatch(effOpen);
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    plugin.dispatch(effSetBlockSize, 0, blockSize);
    plugin.dispatch(effMainsChanged, 0, 1);
}

RenderSession::~RenderSession() { plugin.dispatch(effMainsChanged, 0, 0); }

void RenderSession::processBlock(std::vector<VstMidiEvent>& events, int32_t frames, float* left, float* right) {
    AEffect* effect = plugin.effect();
    list.numEvents = static_cast<int32_t>(std::min<size_t>(events.size(), kMaxBlockEvents));
    for (int32_t i = 0; i < list.numEvents; ++i)
        list.events[i] = reinterpret_cast<VstEvent*>(&events[static_cast<size_t>(i)]);
    plugin.dispatch(effProcessEvents, 0, 0, &list);
    std::fill(left, left + frames, prefill);
    std::fill(right, right + frames, prefill);
    float* outputs[2] = {left, right};
    float* inputs[2] = {nullptr, nullptr};
    if (useReplacing) effect->processReplacing(effect, inputs, outputs, frames);
    else effect->process(effect, inputs, outputs, frames);
}

VstMidiEvent midiEvent(int32_t deltaFrames, const uint8_t bytes[3]) {
    VstMidiEvent event;
    std::memset(&event, 0, sizeof event);
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.deltaFrames = deltaFrames;
    for (int i = 0; i < 3; ++i) event.midiData[i] = static_cast<char>(bytes[i]);
    return event;
}
