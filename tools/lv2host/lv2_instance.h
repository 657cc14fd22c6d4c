#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/lv2/abi.h"

// One plug-in instance from a bundle's binary, with the features a plain host offers: URI mapping.
class Lv2Instance {
public:
    static constexpr uint32_t kSequenceCapacity = 65536;

    Lv2Instance() = default;
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    // Loads binary, finds the descriptor of uri and instantiates it; false with error() set.
    bool open(const std::string& binary, const std::string& bundle, const std::string& uri, double sampleRate,
              uint32_t portCount);
    const std::string& error() const { return message; }
    LV2_URID map(const char* uri);
    // The mapping, for a user interface of the same plug-in, whose numbers must agree.
    const LV2_URID_Map& uridMapFeature() const { return uridMap; }

    // Control ports are connected to values the host owns; set them before run.
    float& control(uint32_t port) { return controls[port]; }
    void connectAudio(uint32_t port, float* buffer);
    void connectSequence(uint32_t port);
    // An atom output, its capacity given back to the plug-in before every run.
    void connectOutputSequence(uint32_t port, uint32_t capacity);
    const LV2_Atom_Sequence* outputSequence() const;
    void activate();
    // Empties the input sequence; events are then appended in frame order.
    void clearEvents();
    bool addMidiEvent(int64_t frame, const uint8_t* bytes, uint32_t size);
    bool addEvent(int64_t frame, LV2_URID type, const void* body, uint32_t size);
    void run(uint32_t frames);

    // The state interface, or null.
    const LV2_State_Interface* stateInterface() const;
    LV2_Handle handle() const { return instance; }

private:
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    bool active = false;
    std::vector<std::string> uris;
    LV2_URID_Map uridMap{};
    std::vector<float> controls;
    std::vector<uint64_t> sequence;  // eight-byte aligned, as the sequence layout needs
    std::vector<uint64_t> output;
    std::string message;
};
