#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/lv2/abi.h"
#include "formats/lv2/port_layout.h"

// A host of the plug-in's descriptor in the test process: URI mapping, one control value per port,
// an input sequence, stereo buffers and a key-value store for state.
class Lv2TestHost {
public:
    static constexpr uint32_t kBlockFrames = 256;

    struct StoredValue {
        std::vector<uint8_t> bytes;
        uint32_t type;
    };

    explicit Lv2TestHost(const char* bundlePath = "");
    ~Lv2TestHost();
    Lv2TestHost(const Lv2TestHost&) = delete;
    Lv2TestHost& operator=(const Lv2TestHost&) = delete;

    LV2_URID map(const char* uri);
    float& control(uint32_t port) { return controls[port]; }
    void addMidi(int64_t frame, uint8_t status, uint8_t first, uint8_t second);
    // An atom:Chunk event, as the editor sends its messages.
    void addChunk(const std::vector<uint8_t>& body);
    // The chunks the latest run sent on the notify port.
    std::vector<std::vector<uint8_t>> notifiedChunks();
    // Runs one block; the sequence is emptied afterwards.
    void run(uint32_t frames = kBlockFrames);
    const std::vector<float>& left() const { return leftBuffer; }

    // save into, or restore from, the given store; the state interface's own status.
    LV2_State_Status save(std::map<uint32_t, StoredValue>& into);
    LV2_State_Status restore(const std::map<uint32_t, StoredValue>& from);
    // The session bytes the plug-in saves now.
    std::vector<uint8_t> sessionBytes();

    LV2_Handle handle() const { return instance; }
    // What the plug-in wrote to the host's log, one entry a message.
    const std::vector<std::string>& logged() const { return logMessages; }

private:
    void clearEvents();
    void addEvent(LV2_URID type, const uint8_t* body, uint32_t size);

    const LV2_Descriptor* descriptor;
    LV2_URID_Map uridMap;
    LV2_Log_Log logFeature;
    std::vector<std::string> logMessages;
    std::vector<std::string> uris;
    LV2_Handle instance = nullptr;
    float controls[kPortCount] = {};
    std::vector<uint64_t> sequence;
    std::vector<uint64_t> notify;
    std::vector<float> leftBuffer;
    std::vector<float> rightBuffer;
};
