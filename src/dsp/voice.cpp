#include "dsp/voice.h"

#include "dsp/smoothing.h"

void prepareVoice(Voice& v, const RateTables& tables, const int16_t* noise)
{
    disposeSmoothing(v);
    // Middle C in cycles per sample: a first glide starts from a playable pitch.
    v.glideCurrent = tables.middleCIncrement;
    v.oscA.setSampleRate(tables.sampleRate);
    v.oscB.setSampleRate(tables.sampleRate);
    v.envA.setSampleRate(tables.sampleRate);
    v.envB.setSampleRate(tables.sampleRate);
    v.oscA.noise = v.oscB.noise = noise;
    v.modA.noise = v.modB.noise = noise;
    v.envA.stop();
    v.envB.stop();
}
