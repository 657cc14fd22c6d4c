#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "dsp/voice.h"

// FNV-1a over the bytes of 32-bit words, low byte first.
struct RenderHash {
    uint64_t value = 0xCBF29CE484222325u;

    void add(uint32_t word) {
        for (int byte = 0; byte < 4; ++byte) {
            value ^= static_cast<uint8_t>(word >> (8 * byte));
            value *= 0x100000001B3u;
        }
    }
    void add(int32_t word) { add(static_cast<uint32_t>(word)); }
    void add(float x) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        add(bits);
    }
};

// The state each stage of a voice's chain carries from one frame or block to the next, in the chain's order:
// the control sources, the oscillators, then the filter and shaper. A render whose samples differ from their
// recording also names the first stage whose state differs: the fault lies in that stage or in the values the
// stage before hands it (an oscillator's samples are no state of its own). Only state that shapes the sound is
// taken, so renderers may keep their caches as they like.
struct StageHashes {
    static constexpr int kStages = 3;
    static constexpr const char* kNames[kStages] = {"control sources", "oscillators", "filter and shaper"};
    RenderHash stages[kStages];

    void add(const Voice& v) {
        RenderHash& sources = stages[0];
        sources.add(int32_t{v.active});
        sources.add(v.gateLevel);
        for (const Envelope* e : {&v.envA, &v.envB}) {
            sources.add(e->level), sources.add(e->stage), sources.add(int32_t{e->active});
            sources.add(e->idleCount);
        }
        for (const Modulator* m : {&v.modA, &v.modB}) {
            sources.add(m->phase), sources.add(m->output), sources.add(m->randomState);
            sources.add(int32_t{m->randomBase}), sources.add(int32_t{m->lastQuarter});
            sources.add(m->delayCount), sources.add(m->fadeLevel);
        }
        RenderHash& oscillators = stages[1];
        oscillators.add(v.glideCurrent);
        for (const Oscillator* o : {&v.oscA, &v.oscB}) {
            oscillators.add(o->phase), oscillators.add(o->edge), oscillators.add(o->integrator);
            oscillators.add(int32_t{o->wrapped}), oscillators.add(o->pending);
            // The corrections still to come, wherever the ring holds them.
            for (int32_t k = 0; k < o->pending; ++k) oscillators.add(o->queue[(o->queuePos + k) % o->queueLength]);
        }
        RenderHash& signal = stages[2];
        signal.add(v.keyGlide);
        for (const int32_t x :
             {v.filterHigh, v.filterBand, v.filterLow, v.shaperHigh, v.shaperBand, v.shaperLow, v.shaperDc})
            signal.add(x);
    }

    // For a failing render's message: the first stage whose hash differs from its recording, and this render's
    // hashes of them all.
    std::string firstDifference(const uint64_t (&recorded)[kStages]) const {
        std::string text =
            "; every stage's state matches its recording: the fault lies in values a stage hands on, or in the "
            "amplitude, pan, mix or limit";
        for (int s = 0; s < kStages; ++s) {
            if (stages[s].value == recorded[s]) continue;
            text = std::string("; the first stage whose state differs: ") + kNames[s] +
                   (s > 0 ? " (the fault lies there or in the values an earlier stage hands it)" : "");
            break;
        }
        char hashes[80];
        std::snprintf(hashes, sizeof hashes, " (stages 0x%016llX 0x%016llX 0x%016llX)",
                      static_cast<unsigned long long>(stages[0].value),
                      static_cast<unsigned long long>(stages[1].value),
                      static_cast<unsigned long long>(stages[2].value));
        return text + hashes;
    }
};
