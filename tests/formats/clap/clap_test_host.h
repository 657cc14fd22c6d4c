#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "clap_event_queue.h"
#include "editor/editor_controller.h"
#include "formats/clap/abi.h"

// A host for one plug-in of the front, through its entry and C tables only: records what the plug-in
// tells it, feeds timed events and renders blocks.
class ClapTestHost {
public:
    // editorSpy set: the plug-in gets an editor factory that only hands the test its controller.
    explicit ClapTestHost(bool editorSpy = false);
    ~ClapTestHost();
    ClapTestHost(const ClapTestHost&) = delete;
    ClapTestHost& operator=(const ClapTestHost&) = delete;

    const clap_plugin* plugin = nullptr;
    template <class Extension>
    const Extension* extension(const char* id) const {
        return static_cast<const Extension*>(plugin->get_extension(plugin, id));
    }

    // Events of the next process or flush, in the order given (times ascending).
    void noteOn(uint32_t time, int16_t key, double velocity, int16_t channel = 0);
    void noteOff(uint32_t time, int16_t key, double velocity = 0, int16_t channel = 0);
    void choke(uint32_t time, int16_t key);
    void midi(uint32_t time, uint8_t status, uint8_t first, uint8_t second);
    void paramValue(uint32_t time, clap_id id, double value);

    // Processes one block of frames with the queued events into left and right (appended).
    void process(uint32_t frames, std::vector<float>& left, std::vector<float>& right);
    // The same into the caller's buffers, allocating nothing.
    void processInto(uint32_t frames, float* left, float* right);
    void flush();

    // What the plug-in sent back in process or flush, and asked of the host.
    using OutEvent = ClapEventQueue::OutEvent;
    ClapEventQueue events;
    std::vector<OutEvent>& outEvents = events.sent;
    std::vector<uint32_t> rescans;
    int flushRequests = 0;
    int callbackRequests = 0;
    int misbehaviourLogs = 0;
    int errorLogs = 0;
    bool onMainThread = true;
    EditorController* editorController = nullptr;

    std::vector<uint8_t> saveState() const;
    bool loadState(const std::vector<uint8_t>& bytes) const;

private:
    clap_host host{};
};
