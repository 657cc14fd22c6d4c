#include "instance/timed_render.h"

#include "engine/synth_engine.h"
#include "instance/midi_event_queue.h"

void renderBetweenEvents(SynthEngine& engine, MidiEventQueue& queue, float* left, float* right, int32_t frames) {
    if (frames <= 0) return;
    int32_t position = 0;
    for (MidiEventNode* node = queue.head(); node != nullptr && node->frame < frames; node = queue.head()) {
        if (node->frame > position) {
            engine.renderBlock(left + position, right + position, node->frame - position);
            position = node->frame;
        }
        engine.handleMidiMessage(node->message);
        queue.popHead();
    }
    if (position < frames) engine.renderBlock(left + position, right + position, frames - position);
    // Events stamped at or past the end are due at the next block's first frame, which is this instant.
    for (MidiEventNode* node = queue.head(); node != nullptr; node = queue.head()) {
        engine.handleMidiMessage(node->message);
        queue.popHead();
    }
}
