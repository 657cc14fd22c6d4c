// Plays a fuzzed list of host calls (event lists with any bytes and frame offsets, blocks of 0 to
// 8192 frames, sample rates, parameters, programs) into a fresh plug-in through the function behind its
// exported entry point (the export itself is named "main" too, which the fuzzer's driver owns).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "event_script.h"
#include "formats/vst2/plugin_entry.h"

namespace {

// Keeps one input's run short however long the input is.
constexpr uint32_t kMaxFramesPerInput = 1 << 16;
constexpr float kLimit = 0.99f;
// Positive finite rates are folded into the range hosts run at; the others must be ignored as they are.
constexpr float kLowestRate = 22050.0f;
constexpr float kHighestRate = 192000.0f;

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void renderBlock(AEffect* effect, uint32_t frames, bool replacing) {
    // Exactly as large as the block, so that any access past it is reported.
    std::unique_ptr<float[]> left(new float[frames]());
    std::unique_ptr<float[]> right(new float[frames]());
    float* outputs[2] = {left.get(), right.get()};
    (replacing ? effect->processReplacing : effect->process)(effect, nullptr, outputs, static_cast<int32_t>(frames));
    for (uint32_t i = 0; i < frames; ++i)
        for (const float sample : {left[i], right[i]})
            if (!std::isfinite(sample) || std::fabs(sample) > kLimit) std::abort();
}

bool sendEvents(AEffect* effect, ScriptReader& reader) {
    uint8_t count = 0;
    if (!reader.take(count)) return false;
    if (count == kScriptNullEvents) {
        dispatch(effect, effProcessEvents);
        return true;
    }
    std::vector<VstMidiEvent> events(count);
    for (VstMidiEvent& event : events) {
        ScriptEvent scripted;
        if (!reader.take(scripted)) return false;
        event = VstMidiEvent{};
        event.type = (scripted.type & 1) ? kVstMidiType : kVstSysExType;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = scripted.deltaFrames;
        for (int i = 0; i < 4; ++i) event.midiData[i] = static_cast<char>(scripted.midiData[i]);
    }
    // The list's pointer array runs past the record's two declared slots, as hosts allocate it.
    const size_t bytes = sizeof(VstEvents) + sizeof(VstEvent*) * count;
    std::unique_ptr<uint8_t[]> storage(new uint8_t[bytes]());
    auto* list = new (storage.get()) VstEvents{};
    list->numEvents = count;
    VstEvent** slots = list->events;
    for (int i = 0; i < count; ++i) slots[i] = reinterpret_cast<VstEvent*>(&events[static_cast<size_t>(i)]);
    dispatch(effect, effProcessEvents, 0, 0, list);
    return true;
}

bool runOperation(AEffect* effect, ScriptReader& reader, uint32_t& framesLeft) {
    uint8_t op = 0;
    if (!reader.take(op)) return false;
    switch (op % kScriptOpCount) {
    case kScriptBlock: {
        uint16_t frames = 0;
        uint8_t mode = 0;
        if (!reader.take(frames) || !reader.take(mode)) return false;
        const uint32_t length = frames % (kScriptMaxFrames + 1);
        if (length > framesLeft) return false;
        framesLeft -= length;
        renderBlock(effect, length, mode & 1);
        return true;
    }
    case kScriptEvents: return sendEvents(effect, reader);
    case kScriptSampleRate: {
        float rate = 0;
        if (!reader.take(rate)) return false;
        if (rate > 0 && std::isfinite(rate)) rate = kLowestRate + std::fmod(rate, kHighestRate - kLowestRate);
        dispatch(effect, effSetSampleRate, 0, 0, nullptr, rate);
        return true;
    }
    case kScriptParameter: {
        int8_t index = 0;
        float value = 0;
        if (!reader.take(index) || !reader.take(value)) return false;
        effect->setParameter(effect, index, value);
        effect->getParameter(effect, index);
        return true;
    }
    default: {
        int16_t program = 0;
        if (!reader.take(program)) return false;
        dispatch(effect, effSetProgram, 0, program);
        return true;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AEffect* effect = createSynthEffect(hostCallback, nullptr);
    if (effect == nullptr) std::abort();
    dispatch(effect, effOpen);
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effect, effMainsChanged, 0, 1);
    ScriptReader reader(data, size);
    uint32_t framesLeft = kMaxFramesPerInput;
    while (runOperation(effect, reader, framesLeft)) {
    }
    dispatch(effect, effMainsChanged, 0, 0);
    dispatch(effect, effClose);
    return 0;
}
