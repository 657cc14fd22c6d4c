#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clap_event_queue.h"
#include "formats/clap/abi.h"

// One CLAP module loaded and its first plug-in created, initialised and activated, with this process's
// one thread as both its main and its audio thread.
class ClapModule {
public:
    ClapModule() = default;
    ~ClapModule();
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    // False with error() set when the module, its entry, its factory or the plug-in fails.
    bool open(const std::string& path, double sampleRate, uint32_t maxFrames);
    const std::string& error() const { return reason; }

    const clap_plugin* plugin() const { return instance; }
    template <class Extension>
    const Extension* extension(const char* id) const {
        return static_cast<const Extension*>(instance->get_extension(instance, id));
    }

    // Events of the next block, in time order.
    void addMidi(uint32_t time, const uint8_t message[3]);
    void addParameter(uint32_t time, clap_id id, double value);
    // Processes frames into left and right with the events added since the last block.
    void process(uint32_t frames, float* left, float* right);

    // What the plug-in sent back in process: parameter values and gestures, oldest first.
    using OutEvent = ClapEventQueue::OutEvent;
    std::vector<OutEvent> takeOutEvents();
    // Calls the plug-in back on every timer it registered.
    void fireTimers();

    bool saveState(std::vector<uint8_t>& bytes) const;
    bool loadState(const std::vector<uint8_t>& bytes) const;

private:
    static const clap_host_timer_support timerSupport;

    void* library = nullptr;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin* instance = nullptr;
    bool active = false;
    std::string reason;
    clap_host host{};
    ClapEventQueue events;
    int64_t steadyTime = 0;
    std::vector<clap_id> timers;
    clap_id nextTimer = 1;
};
