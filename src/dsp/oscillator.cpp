#include "dsp/oscillator.h"

Oscillator::Oscillator()
    : queue{},
      queuePos(0),
      queueLength(1),
      table(BlepTable::segments(8, 8)),
      tableStride(0),
      sampleRate(0),
      phase(0),
      edge(0),
      integrator(0),
      pending(0),
      increment(0.5f),
      pulseWidth(0.5f),
      noise(nullptr),
      waveform(kWavePulse),
      wrapped(false),
      syncSource(nullptr) {}

void Oscillator::setSampleRate(float rate) {
    increment = 0.5f;
    pulseWidth = 0.5f;
    wrapped = false;
    waveform = kWavePulse;
    syncSource = nullptr;
    phase = edge = integrator = 0;
    pending = 0;
    if (rate == 0) return;
    sampleRate = rate;
    tableStride = kTableStep;
    for (float& slot : queue) slot = 0;
    queuePos = 0;
    queueLength = kQueueLength;
}

void Oscillator::insertStep(float offset, float scale) {
    const float x = offset * tableStride;
    int32_t p = static_cast<int32_t>(x);
    const float f = x - p;
    // Taps that fit before the end of the table, counted as the table's own readers count them.
    auto tapsBeforeEnd = [&](int32_t n) {
        return p + kTableStep * n >= kTableEnd ? n - (p + kTableStep * n - kTableEnd) : n;
    };
    auto tap = [&] {
        const long double value = scale * table[p].at(f);
        p += kTableStep;
        return value;
    };
    // queuePos and i both lie below queueLength, so one wrap brings the sum into the queue.
    auto slot = [&](int32_t i) -> float& {
        const int32_t index = queuePos + i;
        return queue[index >= queueLength ? index - queueLength : index];
    };

    // Corrections still pending are added to; the slots after them are overwritten.
    int32_t written = 0;
    for (const int32_t n = tapsBeforeEnd(pending); written < n; ++written)
        slot(written) = static_cast<float>(slot(written) + tap());
    if (p < kTableEnd) {
        for (const int32_t n = written + tapsBeforeEnd(queueLength - 1 - pending); written < n; ++written)
            slot(written) = static_cast<float>(tap());
    }
    // A step found late runs off the table; the slots it cannot reach get the table's zero tail.
    for (int32_t i = written > pending ? written : pending; i < queueLength - 1; ++i) slot(i) = 0;
    pending = queueLength - 1;
}
