#include "dsp/voice.h"

#include <algorithm>

#include "dsp/smoothing.h"
#include "util/power.h"

namespace {
constexpr int32_t kStruckFilterBand = 0x3FFFFFF;
}  // namespace

void prepareVoice(Voice& v, const RateTables& tables, const int16_t* noise) {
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

void setVoicePitch(Voice& v, const RateTables& tables, float pitch) {
    const float r = tables.semitoneRatio;
    const auto target =
        static_cast<float>(static_cast<long double>(power(r, pitch)) * tables.baseFrequency / tables.sampleRate);
    v.pitchTarget = std::min(target, 0.5f);
    v.keyPosition = static_cast<int32_t>((static_cast<long double>(pitch) - 48) * 32);
    const long double fromMiddleC = static_cast<long double>(pitch) - 60;
    v.envA.retime(power(r, fromMiddleC * v.envKeyScaleA));
    v.envB.retime(power(r, fromMiddleC * v.envKeyScaleB));
    v.modA.setKeyScale(power(r, fromMiddleC * v.modKeyScaleA));
    v.modB.setKeyScale(power(r, fromMiddleC * v.modKeyScaleB));
}

void startVoiceNote(Voice& v, const RateTables& tables, int note, bool retrigger) {
    v.note = static_cast<float>(note);
    setVoicePitch(v, tables, v.note);
    if (!v.glideOn) v.glideCurrent = v.pitchTarget;
    if (!retrigger) return;
    if (v.filterTrigger) {
        v.filterBand = kStruckFilterBand;
        v.filterLow = 0;
    } else if (!v.active) {
        v.filterHigh = v.filterBand = v.filterLow = 0;
        v.shaperHigh = v.shaperBand = v.shaperLow = 0;
        v.shaperDc = 0;
    }
    v.gate = 1;
    v.active = 1;
    v.envA.gateOn();
    v.envB.gateOn();
    v.modA.retrigger();
    v.modB.retrigger();
}
