#pragma once

// One LV2 instance of the plug-in as a host holds it, for the LV2 fuzz targets: URI mapping, a control
// value per port, an input sequence, stereo outputs, the notify port and a state store of one value.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/lv2/abi.h"
#include "formats/lv2/lv2_entry.h"
#include "formats/lv2/port_layout.h"
#include "formats/lv2/uris.h"
#include "patch/parameter_table.h"

class Lv2FuzzHost {
public:
    static constexpr uint32_t kMaxFrames = 512;
    static constexpr uint32_t kSequenceBytes = 65536;

    Lv2FuzzHost() : descriptor(synthDescriptor()), uridMap{this, mapUri} {
        const LV2_Feature mapFeature = {LV2_URID_MAP_URI, &uridMap};
        const LV2_Feature* features[] = {&mapFeature, nullptr};
        instance = descriptor->instantiate(descriptor, 48000, "", features);
        for (uint32_t port = 0; port < kPortCount; ++port) descriptor->connect_port(instance, port, &controls[port]);
        for (int index = 0; index < kParamCount; ++index) controls[index] = static_cast<float>(parameterDefault(index));
        descriptor->connect_port(instance, kMidiInputPort, sequence.data());
        descriptor->connect_port(instance, kNotifyPort, notify.data());
        descriptor->connect_port(instance, kLeftOutputPort, left.data());
        descriptor->connect_port(instance, kRightOutputPort, right.data());
        state = static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE_INTERFACE_URI));
        clearSequence();
        descriptor->activate(instance);
    }
    ~Lv2FuzzHost() { descriptor->cleanup(instance); }
    Lv2FuzzHost(const Lv2FuzzHost&) = delete;
    Lv2FuzzHost& operator=(const Lv2FuzzHost&) = delete;

    uint32_t map(const char* uri) {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri) return static_cast<uint32_t>(i + 1);
        uris.emplace_back(uri);
        return static_cast<uint32_t>(uris.size());
    }

    float& control(uint32_t port) { return controls[port]; }

    // Back to a saved session with the controls at their defaults and no notes.
    void restart(const std::vector<uint8_t>& session) {
        for (int index = 0; index < kParamCount; ++index) controls[index] = static_cast<float>(parameterDefault(index));
        controls[kProgramPort] = 0;
        controls[kClipOutputPort] = 0;
        restore(map(BRELVOX_LV2_SESSION_KEY), map(LV2_ATOM_CHUNK_URI), session.data(), session.size());
        descriptor->activate(instance);
        run(0);
    }

    void clearSequence() {
        auto* header = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
        header->atom = {sizeof(LV2_Atom_Sequence_Body), map(LV2_ATOM_SEQUENCE_URI)};
        header->body = {0, 0};
    }
    // Appends an event; false when the sequence has no room for it.
    bool addEvent(int64_t frame, uint32_t type, const uint8_t* body, uint32_t size) {
        auto* header = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
        if (sizeof(LV2_Atom) + header->atom.size + atomEventStride(size) > kSequenceBytes) return false;
        auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(sequence.data()) + sizeof(LV2_Atom) +
                                                        header->atom.size);
        event->time.frames = frame;
        event->body = {size, type};
        if (size > 0) std::memcpy(event + 1, body, size);
        header->atom.size += atomEventStride(size);
        return true;
    }

    // Runs a block; false when an output sample is not finite.
    bool run(uint32_t frames) {
        reinterpret_cast<LV2_Atom*>(notify.data())->size = kNotifyCapacity - sizeof(LV2_Atom);
        descriptor->run(instance, frames);
        clearSequence();
        for (uint32_t i = 0; i < frames; ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) return false;
        return true;
    }

    // The state the plug-in saves now.
    std::vector<uint8_t> saved() {
        saving.clear();
        state->save(instance, storeValue, this, 0, nullptr);
        return saving;
    }
    LV2_State_Status restore(uint32_t key, uint32_t type, const uint8_t* data, size_t size) {
        restoring = {key, type, data, size};
        return state->restore(instance, retrieveValue, this, 0, nullptr);
    }

private:
    struct Restoring {
        uint32_t key, type;
        const uint8_t* data;
        size_t size;
    };

    static uint32_t mapUri(void* handle, const char* uri) { return static_cast<Lv2FuzzHost*>(handle)->map(uri); }
    static LV2_State_Status storeValue(LV2_State_Handle handle, uint32_t, const void* value, size_t size, uint32_t,
                                       uint32_t) {
        auto& into = static_cast<Lv2FuzzHost*>(handle)->saving;
        into.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
        return LV2_STATE_SUCCESS;
    }
    static const void* retrieveValue(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                     uint32_t* flags) {
        const Restoring& r = static_cast<Lv2FuzzHost*>(handle)->restoring;
        if (key != r.key) return nullptr;
        *size = r.size;
        *type = r.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return r.data;
    }

    const LV2_Descriptor* descriptor;
    std::vector<std::string> uris;
    LV2_URID_Map uridMap;
    LV2_Handle instance = nullptr;
    const LV2_State_Interface* state = nullptr;
    float controls[kPortCount] = {};
    std::vector<uint64_t> sequence = std::vector<uint64_t>(kSequenceBytes / sizeof(uint64_t));
    std::vector<uint64_t> notify = std::vector<uint64_t>(kNotifyCapacity / sizeof(uint64_t));
    std::vector<float> left = std::vector<float>(kMaxFrames), right = std::vector<float>(kMaxFrames);
    std::vector<uint8_t> saving;
    Restoring restoring{};
};
