#include "dsp/oscillator.h"

#include "dsp/blep_table.h"

Oscillator::Oscillator()
    : queue{}, queuePos(0), queueLength(1), table(BlepTable::get(8, 8)), tableStride(0), sampleRate(0),
      phase(0), edge(0), integrator(0), pending(0), increment(0.5f), pulseWidth(0.5f), noise(nullptr),
      waveform(kWavePulse), wrapped(0), syncSource(nullptr)
{
}

void Oscillator::setSampleRate(float rate)
{
    increment = 0.5f;
    pulseWidth = 0.5f;
    wrapped = 0;
    waveform = kWavePulse;
    syncSource = nullptr;
    phase = edge = integrator = 0;
    pending = 0;
    if (rate == 0)
        return;
    sampleRate = rate;
    tableStride = kTableStep;
    for (float& slot : queue)
        slot = 0;
    queuePos = 0;
    queueLength = kQueueLength;
}

void Oscillator::insertStep(float offset, float scale)
{
    const float x = offset * tableStride;
    int32_t p = static_cast<int32_t>(x);
    const float f = x - p;
    const int32_t remembered = queuePos;
    queuePos = queuePos == 0 ? queueLength - 1 : queuePos - 1;
    auto nextTap = [&] {
        queuePos = queuePos + 1 == queueLength ? 0 : queuePos + 1;
        const long double value = cubicInterp(table[p - 1], table[p], table[p + 1], table[p + 2], f);
        p += kTableStep;
        return scale * value;
    };
    auto tapsBeforeEnd = [&](int32_t n) { return p + kTableStep * n >= kTableEnd ? n - (p + kTableStep * n - kTableEnd) : n; };

    int32_t written = 0;
    for (int32_t n = tapsBeforeEnd(pending); written < n; ++written)
        queue[queuePos] = static_cast<float>(queue[queuePos] + nextTap());
    if (p < kTableEnd) {
        const int32_t n = tapsBeforeEnd(queueLength - 1 - pending);
        for (int32_t i = 0; i < n; ++i, ++written)
            queue[queuePos] = static_cast<float>(nextTap());
    }
    // A step found late runs off the table; the slots it cannot reach get the table's zero tail.
    for (int32_t i = written > pending ? written : pending; i < queueLength - 1; ++i)
        queue[(remembered + i) % queueLength] = 0;
    pending = queueLength - 1;
    queuePos = remembered;
}
