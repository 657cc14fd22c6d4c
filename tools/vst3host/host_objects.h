#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/vst3/abi.h"

// The host's side of the VST3 interface: streams, parameter changes, event lists, messages. The
// host owns them on its stack, so their reference counts are ignored; messages, which plug-ins make
// through the host, count theirs.
template <class Interface>
class HostObject : public Interface {
public:
    vst3::tresult VST3_CALL queryInterface(const vst3::TUID, void** object) override {
        *object = nullptr;
        return vst3::kNoInterface;
    }
    uint32_t VST3_CALL addRef() override { return 1; }
    uint32_t VST3_CALL release() override { return 1; }
};

class MemoryStream final : public HostObject<vst3::IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}
    vst3::tresult VST3_CALL read(void* buffer, int32_t size, int32_t* done) override;
    vst3::tresult VST3_CALL write(void* buffer, int32_t size, int32_t* done) override;
    vst3::tresult VST3_CALL seek(int64_t position, int32_t mode, int64_t* result) override;
    vst3::tresult VST3_CALL tell(int64_t* position) override;

    std::vector<uint8_t> bytes;
    size_t position = 0;
};

class ValueQueue final : public HostObject<vst3::IParamValueQueue> {
public:
    explicit ValueQueue(vst3::ParamID id) : id(id) {}
    vst3::ParamID VST3_CALL getParameterId() override { return id; }
    int32_t VST3_CALL getPointCount() override { return static_cast<int32_t>(points.size()); }
    vst3::tresult VST3_CALL getPoint(int32_t index, int32_t& offset, vst3::ParamValue& value) override;
    vst3::tresult VST3_CALL addPoint(int32_t offset, vst3::ParamValue value, int32_t& index) override;

    vst3::ParamID id;
    std::vector<std::pair<int32_t, double>> points;
};

class ParameterChanges final : public HostObject<vst3::IParameterChanges> {
public:
    int32_t VST3_CALL getParameterCount() override { return static_cast<int32_t>(queues.size()); }
    vst3::IParamValueQueue* VST3_CALL getParameterData(int32_t index) override;
    vst3::IParamValueQueue* VST3_CALL addParameterData(const vst3::ParamID& id, int32_t& index) override;
    // Adds a point to the parameter's queue, making the queue when needed.
    void add(vst3::ParamID id, int32_t offset, double value);

    std::vector<ValueQueue> queues;
};

class EventList final : public HostObject<vst3::IEventList> {
public:
    int32_t VST3_CALL getEventCount() override { return static_cast<int32_t>(events.size()); }
    vst3::tresult VST3_CALL getEvent(int32_t index, vst3::Event& event) override;
    vst3::tresult VST3_CALL addEvent(vst3::Event& event) override;

    std::vector<vst3::Event> events;
};

// One timed MIDI message of a phrase: frame from the phrase's start, status, data bytes.
struct TimedMidi {
    int64_t frame;
    uint8_t status;
    uint8_t first;
    uint8_t second;
};

// Translates MIDI into the front's calls as a host does: notes as events, pitch bend and controllers
// through the plug-in's MIDI mapping, program changes as the program parameter.
class MidiTranslator {
public:
    MidiTranslator(vst3::IMidiMapping& mapping, vst3::ParamID programParameter)
        : mapping(mapping), programParameter(programParameter) {}
    // Adds the message at offset into events or changes; false when the plug-in takes no such message.
    bool add(const TimedMidi& midi, int32_t offset, EventList& events, ParameterChanges& changes);

private:
    vst3::IMidiMapping& mapping;
    const vst3::ParamID programParameter;
};

// The host application, making messages, whose attribute lists hold binary attributes.
class HostApplication final : public vst3::IHostApplication {
public:
    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_CALL addRef() override { return 1; }
    uint32_t VST3_CALL release() override { return 1; }
    vst3::tresult VST3_CALL getName(vst3::String128 name) override;
    vst3::tresult VST3_CALL createInstance(vst3::TUID cid, vst3::TUID iid, void** object) override;
};

// One process call with stereo 32-bit output; returns the output's silence flags.
uint64_t processStereo(vst3::IAudioProcessor& processor, int32_t frames, float* left, float* right,
                       vst3::IEventList* events, vst3::IParameterChanges* changes);
