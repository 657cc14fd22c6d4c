#include "host_objects.h"

#include <atomic>
#include <cmath>

vst3::tresult MemoryStream::read(void* buffer, int32_t size, int32_t* done) {
    const size_t count = std::min(static_cast<size_t>(size < 0 ? 0 : size), bytes.size() - position);
    if (count > 0) std::memcpy(buffer, bytes.data() + position, count);
    position += count;
    if (done != nullptr) *done = static_cast<int32_t>(count);
    return vst3::kResultOk;
}

vst3::tresult MemoryStream::write(void* buffer, int32_t size, int32_t* done) {
    if (size < 0) return vst3::kInvalidArgument;
    if (bytes.size() < position + static_cast<size_t>(size)) bytes.resize(position + static_cast<size_t>(size));
    std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(size));
    position += static_cast<size_t>(size);
    if (done != nullptr) *done = size;
    return vst3::kResultOk;
}

vst3::tresult MemoryStream::seek(int64_t offset, int32_t mode, int64_t* result) {
    const int64_t base = mode == vst3::kSeekSet       ? 0
                         : mode == vst3::kSeekCurrent ? static_cast<int64_t>(position)
                                                      : static_cast<int64_t>(bytes.size());
    if (base + offset < 0) return vst3::kInvalidArgument;
    position = static_cast<size_t>(base + offset);
    if (result != nullptr) *result = static_cast<int64_t>(position);
    return vst3::kResultOk;
}

vst3::tresult MemoryStream::tell(int64_t* result) {
    if (result == nullptr) return vst3::kInvalidArgument;
    *result = static_cast<int64_t>(position);
    return vst3::kResultOk;
}

vst3::tresult ValueQueue::getPoint(int32_t index, int32_t& offset, vst3::ParamValue& value) {
    if (index < 0 || index >= getPointCount()) return vst3::kInvalidArgument;
    offset = points[static_cast<size_t>(index)].first;
    value = points[static_cast<size_t>(index)].second;
    return vst3::kResultOk;
}

vst3::tresult ValueQueue::addPoint(int32_t offset, vst3::ParamValue value, int32_t& index) {
    index = getPointCount();
    points.emplace_back(offset, value);
    return vst3::kResultOk;
}

vst3::IParamValueQueue* ParameterChanges::getParameterData(int32_t index) {
    return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)] : nullptr;
}

vst3::IParamValueQueue* ParameterChanges::addParameterData(const vst3::ParamID& id, int32_t& index) {
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i].id == id) {
            index = static_cast<int32_t>(i);
            return &queues[i];
        }
    index = getParameterCount();
    queues.emplace_back(id);
    return &queues.back();
}

void ParameterChanges::add(vst3::ParamID id, int32_t offset, double value) {
    int32_t index = 0;
    int32_t point = 0;
    addParameterData(id, index)->addPoint(offset, value, point);
}

vst3::tresult EventList::getEvent(int32_t index, vst3::Event& event) {
    if (index < 0 || index >= getEventCount()) return vst3::kInvalidArgument;
    event = events[static_cast<size_t>(index)];
    return vst3::kResultOk;
}

vst3::tresult EventList::addEvent(vst3::Event& event) {
    events.push_back(event);
    return vst3::kResultOk;
}

bool MidiTranslator::add(const TimedMidi& midi, int32_t offset, EventList& events, ParameterChanges& changes) {
    const int kind = midi.status >> 4;
    if (kind == 8 || kind == 9) {
        vst3::Event event{};
        event.sampleOffset = offset;
        event.type = kind == 9 ? vst3::kNoteOnEvent : vst3::kNoteOffEvent;
        if (kind == 9)
            event.noteOn = {static_cast<int16_t>(midi.status & 15), midi.first, 0, midi.second / 127.0f, 0, -1};
        else event.noteOff = {static_cast<int16_t>(midi.status & 15), midi.first, midi.second / 127.0f, -1, 0};
        events.events.push_back(event);
        return true;
    }
    if (kind == 12) {
        changes.add(programParameter, offset, midi.first / 127.0);
        return true;
    }
    vst3::ParamID id = 0;
    if (kind == 14) {
        if (mapping.getMidiControllerAssignment(0, midi.status & 15, vst3::kPitchBend, id) != vst3::kResultTrue)
            return false;
        changes.add(id, offset, (midi.first + 128 * midi.second) / 16383.0);
        return true;
    }
    if (kind == 11) {
        if (mapping.getMidiControllerAssignment(0, midi.status & 15, midi.first, id) != vst3::kResultTrue) return false;
        changes.add(id, offset, midi.second / 127.0);
        return true;
    }
    return false;
}

namespace {

class HostAttributes final : public HostObject<vst3::IAttributeList> {
public:
    vst3::tresult VST3_CALL setInt(const char*, int64_t) override { return vst3::kResultFalse; }
    vst3::tresult VST3_CALL getInt(const char*, int64_t&) override { return vst3::kResultFalse; }
    vst3::tresult VST3_CALL setFloat(const char*, double) override { return vst3::kResultFalse; }
    vst3::tresult VST3_CALL getFloat(const char*, double&) override { return vst3::kResultFalse; }
    vst3::tresult VST3_CALL setString(const char*, const vst3::TChar*) override { return vst3::kResultFalse; }
    vst3::tresult VST3_CALL getString(const char*, vst3::TChar*, uint32_t) override { return vst3::kResultFalse; }
    vst3::tresult VST3_CALL setBinary(const char* id, const void* data, uint32_t size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        binaries[id].assign(bytes, bytes + size);
        return vst3::kResultOk;
    }
    vst3::tresult VST3_CALL getBinary(const char* id, const void*& data, uint32_t& size) override {
        auto found = binaries.find(id);
        if (found == binaries.end()) return vst3::kResultFalse;
        data = found->second.data();
        size = static_cast<uint32_t>(found->second.size());
        return vst3::kResultOk;
    }

private:
    std::map<std::string, std::vector<uint8_t>> binaries;
};

class HostMessage final : public vst3::IMessage {
public:
    vst3::tresult VST3_CALL queryInterface(const vst3::TUID, void** object) override {
        *object = nullptr;
        return vst3::kNoInterface;
    }
    uint32_t VST3_CALL addRef() override { return ++references; }
    uint32_t VST3_CALL release() override {
        const uint32_t left = --references;
        if (left == 0) delete this;
        return left;
    }
    vst3::FIDString VST3_CALL getMessageID() override { return id.c_str(); }
    void VST3_CALL setMessageID(vst3::FIDString newId) override { id = newId ? newId : ""; }
    vst3::IAttributeList* VST3_CALL getAttributes() override { return &attributes; }

private:
    std::string id;
    HostAttributes attributes;
    std::atomic<uint32_t> references{1};
};

}  // namespace

vst3::tresult HostApplication::queryInterface(const vst3::TUID iid, void** object) {
    if (vst3::kFUnknownIid == iid || vst3::kIHostApplicationIid == iid) {
        *object = this;
        return vst3::kResultOk;
    }
    *object = nullptr;
    return vst3::kNoInterface;
}

vst3::tresult HostApplication::getName(vst3::String128 name) {
    name[0] = 0;
    return vst3::kResultOk;
}

vst3::tresult HostApplication::createInstance(vst3::TUID cid, vst3::TUID, void** object) {
    if (!(vst3::kIMessageIid == cid)) return vst3::kNoInterface;
    *object = static_cast<vst3::IMessage*>(new HostMessage);
    return vst3::kResultOk;
}

uint64_t processStereo(vst3::IAudioProcessor& processor, int32_t frames, float* left, float* right,
                       vst3::IEventList* events, vst3::IParameterChanges* changes) {
    float* channels[2] = {left, right};
    vst3::AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers32 = channels;
    vst3::ProcessData data{};
    data.symbolicSampleSize = vst3::kSample32;
    data.numSamples = frames;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputEvents = events;
    data.inputParameterChanges = changes;
    processor.process(data);
    return output.silenceFlags;
}
