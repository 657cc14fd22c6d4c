#pragma once

#include <cstdint>
#include <vector>

#include "formats/clap/abi.h"

// The event lists a CLAP host hands its plug-in: the events for the next process or flush, in the order
// added (times ascending), and what the plug-in sends back: parameter values and gestures, oldest first.
class ClapEventQueue {
public:
    ClapEventQueue();
    ClapEventQueue(const ClapEventQueue&) = delete;
    ClapEventQueue& operator=(const ClapEventQueue&) = delete;

    // Any event of at most 64 bytes.
    void add(const void* event, uint32_t size);
    void addMidi(uint32_t time, uint8_t status, uint8_t first, uint8_t second);
    void addParameter(uint32_t time, clap_id id, double value);

    // One block of frames into left and right with the events added since the last block or flush.
    clap_process_status process(const clap_plugin* plugin, uint32_t frames, float* left, float* right,
                                int64_t steadyTime);
    void flush(const clap_plugin* plugin, const clap_plugin_params* params);

    struct OutEvent {
        uint16_t type;
        clap_id param;
        double value;
    };
    std::vector<OutEvent> sent;

private:
    // Each event in a slot of its own, so that every one keeps its alignment.
    struct Slot {
        alignas(8) uint8_t bytes[64];
    };
    std::vector<Slot> events;
    clap_input_events input{};
    clap_output_events output{};
};
