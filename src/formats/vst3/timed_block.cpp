#include "formats/vst3/timed_block.h"

#include <cstring>

#include "formats/vst3/host_parameters.h"
#include "instance/plugin_instance.h"

namespace {

int32_t clampOffset(int32_t offset, int32_t frames) { return offset < 0 ? 0 : offset > frames ? frames : offset; }

// The MIDI message of a note event; false for any other event.
bool noteMessage(const vst3::Event& event, uint32_t& message) {
    auto velocity = [](float value) -> uint32_t {
        if (!(value > 0)) return 0;
        const float scaled = value * 128;
        return scaled >= 127 ? 127 : static_cast<uint32_t>(scaled);
    };
    if (event.type == vst3::kNoteOnEvent) {
        if (event.noteOn.pitch < 0 || event.noteOn.pitch > 127) return false;
        message = 0x90 | (event.noteOn.channel & 15) | static_cast<uint32_t>(event.noteOn.pitch) << 8 |
                  velocity(event.noteOn.velocity) << 16;
        return true;
    }
    if (event.type == vst3::kNoteOffEvent) {
        if (event.noteOff.pitch < 0 || event.noteOff.pitch > 127) return false;
        message = 0x80 | (event.noteOff.channel & 15) | static_cast<uint32_t>(event.noteOff.pitch) << 8 |
                  velocity(event.noteOff.velocity) << 16;
        return true;
    }
    return false;
}

class TimedBlock {
public:
    TimedBlock(PluginInstance& instance, vst3::ProcessData& data, int32_t frames)
        : instance(instance), changes(data.inputParameterChanges), events(data.inputEvents), frames(frames) {}

    // The first offset past position where the program or an instance parameter changes; frames when
    // none does.
    int32_t nextParameterChange(int32_t position) const {
        int32_t next = frames;
        forEachPoint(isSplitting, [&](vst3::ParamID, int32_t offset, double) {
            if (offset > position && offset < next) next = offset;
        });
        return next;
    }

    // The program first, as a host selects one and then sets its parameters.
    void applyParameterChanges(int32_t position) {
        forEachPoint(isProgram, [&](vst3::ParamID id, int32_t offset, double value) {
            if (offset == position) instance.selectProgram(host_parameters::toStep(id, value));
        });
        forEachPoint(host_parameters::isInstanceParameter, [&](vst3::ParamID id, int32_t offset, double value) {
            if (offset == position) instance.setParameterValue(static_cast<int>(id), static_cast<float>(value));
        });
    }

    // Queues the MIDI due in [begin, end) at frames relative to begin; the last piece takes what lies
    // at its end too.
    void queueMidi(int32_t begin, int32_t end) {
        auto inPiece = [&](int32_t offset) { return offset >= begin && (offset < end || end == frames); };
        forEachPoint(isMidiControl, [&](vst3::ParamID id, int32_t offset, double value) {
            if (inPiece(offset)) instance.queueMidi(host_parameters::midiMessage(id, value), offset - begin);
        });
        if (events == nullptr) return;
        const int32_t count = events->getEventCount();
        for (int32_t index = 0; index < count; ++index) {
            vst3::Event event{};
            uint32_t message = 0;
            if (events->getEvent(index, event) != vst3::kResultOk || !noteMessage(event, message)) continue;
            const int32_t offset = clampOffset(event.sampleOffset, frames);
            if (inPiece(offset)) instance.queueMidi(message, offset - begin);
        }
    }

private:
    static bool isProgram(vst3::ParamID id) { return id == host_parameters::kProgram; }
    static bool isSplitting(vst3::ParamID id) { return isProgram(id) || host_parameters::isInstanceParameter(id); }
    static bool isMidiControl(vst3::ParamID id) { return host_parameters::isMidiParameter(id) && !isProgram(id); }

    // Calls visit(id, offset, value) for every point of the parameters that wanted accepts.
    template <typename Visit>
    void forEachPoint(bool (*wanted)(vst3::ParamID), Visit visit) const {
        if (changes == nullptr) return;
        const int32_t count = changes->getParameterCount();
        for (int32_t index = 0; index < count; ++index) {
            vst3::IParamValueQueue* queue = changes->getParameterData(index);
            if (queue == nullptr) continue;
            const vst3::ParamID id = queue->getParameterId();
            if (!wanted(id)) continue;
            const int32_t points = queue->getPointCount();
            for (int32_t point = 0; point < points; ++point) {
                int32_t offset = 0;
                vst3::ParamValue value = 0;
                if (queue->getPoint(point, offset, value) == vst3::kResultOk)
                    visit(id, clampOffset(offset, frames), value);
            }
        }
    }

    PluginInstance& instance;
    vst3::IParameterChanges* const changes;
    vst3::IEventList* const events;
    const int32_t frames;
};

bool isSilent(const float* samples, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i)
        if (samples[i] != 0) return false;
    return true;
}

}  // namespace

void renderTimedBlock(PluginInstance& instance, vst3::ProcessData& data) {
    instance.beginBlock();
    float* left = nullptr;
    float* right = nullptr;
    vst3::AudioBusBuffers* output = data.numOutputs > 0 ? data.outputs : nullptr;
    if (output != nullptr && output->numChannels >= 2 && data.symbolicSampleSize == vst3::kSample32 &&
        output->channelBuffers32 != nullptr) {
        left = output->channelBuffers32[0];
        right = output->channelBuffers32[1];
    }
    const int32_t frames = left != nullptr && right != nullptr && data.numSamples > 0 ? data.numSamples : 0;
    TimedBlock block(instance, data, frames);
    if (frames > 0) {
        std::memset(left, 0, sizeof(float) * static_cast<size_t>(frames));
        std::memset(right, 0, sizeof(float) * static_cast<size_t>(frames));
    }
    int32_t position = 0;
    do {
        const int32_t end = block.nextParameterChange(position);
        block.applyParameterChanges(position);
        block.queueMidi(position, end);
        if (end > position) instance.render(left + position, right + position, end - position);
        position = end;
    } while (position < frames);
    // Changes at the end or past it take effect once the block is out.
    if (frames > 0) block.applyParameterChanges(frames);
    if (frames > 0) output->silenceFlags = isSilent(left, frames) && isSilent(right, frames) ? 3 : 0;
}
