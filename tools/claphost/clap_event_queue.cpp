#include "clap_event_queue.h"

#include <cassert>
#include <cstring>

ClapEventQueue::ClapEventQueue() {
    events.reserve(4096);
    input.ctx = this;
    input.size = [](const clap_input_events* list) {
        return static_cast<uint32_t>(static_cast<ClapEventQueue*>(list->ctx)->events.size());
    };
    input.get = [](const clap_input_events* list, uint32_t index) {
        return reinterpret_cast<const clap_event_header*>(static_cast<ClapEventQueue*>(list->ctx)->events[index].bytes);
    };
    output.ctx = this;
    output.try_push = [](const clap_output_events* list, const clap_event_header* event) {
        OutEvent out{event->type, 0, 0};
        if (event->type == kClapEventParamValue) {
            const auto* value = reinterpret_cast<const clap_event_param_value*>(event);
            out.param = value->param_id;
            out.value = value->value;
        } else if (event->type == kClapEventParamGestureBegin || event->type == kClapEventParamGestureEnd) {
            out.param = reinterpret_cast<const clap_event_param_gesture*>(event)->param_id;
        }
        static_cast<ClapEventQueue*>(list->ctx)->sent.push_back(out);
        return true;
    };
}

void ClapEventQueue::add(const void* event, uint32_t size) {
    assert(size <= sizeof(Slot::bytes));
    Slot slot{};
    std::memcpy(slot.bytes, event, size);
    events.push_back(slot);
}

void ClapEventQueue::addMidi(uint32_t time, uint8_t status, uint8_t first, uint8_t second) {
    clap_event_midi event{{sizeof event, time, kClapCoreEventSpace, kClapEventMidi, 0}, 0, {status, first, second}};
    add(&event, sizeof event);
}

void ClapEventQueue::addParameter(uint32_t time, clap_id id, double value) {
    clap_event_param_value event{
        {sizeof event, time, kClapCoreEventSpace, kClapEventParamValue, 0}, id, nullptr, -1, -1, -1, -1, value};
    add(&event, sizeof event);
}

clap_process_status ClapEventQueue::process(const clap_plugin* plugin, uint32_t frames, float* left, float* right,
                                            int64_t steadyTime) {
    float* channels[2] = {left, right};
    clap_audio_buffer buffer{channels, nullptr, 2, 0, 0};
    clap_process block{};
    block.steady_time = steadyTime;
    block.frames_count = frames;
    block.audio_outputs = &buffer;
    block.audio_outputs_count = 1;
    block.in_events = &input;
    block.out_events = &output;
    const clap_process_status status = plugin->process(plugin, &block);
    events.clear();
    return status;
}

void ClapEventQueue::flush(const clap_plugin* plugin, const clap_plugin_params* params) {
    params->flush(plugin, &input, &output);
    events.clear();
}
