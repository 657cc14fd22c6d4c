#include "dsp/voice.h"

#include <algorithm>
#include <cmath>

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

namespace {
// power(r, t * k): a key scaling that is off is exactly 1 without the work.
float keyScaleFactor(float r, long double t, float k) { return k == 0 && std::isfinite(t) ? 1.0f : power(r, t * k); }
}  // namespace

void setVoicePitch(Voice& v, const RateTables& tables, float pitch) {
    // Every note event sets the pitch of every voice, and mostly to what it was: the powers are kept.
    Voice::PitchFactors& f = v.pitchFactors;
    const float keyScales[4] = {v.envKeyScaleA, v.envKeyScaleB, v.modKeyScaleA, v.modKeyScaleB};
    if (!f.valid || !(f.pitch == pitch) || !std::equal(keyScales, keyScales + 4, f.keyScales)) {
        const float r = tables.semitoneRatio;
        const auto target =
            static_cast<float>(static_cast<long double>(power(r, pitch)) * tables.baseFrequency / tables.sampleRate);
        f.target = std::min(target, 0.5f);
        f.keyPosition = static_cast<int32_t>((static_cast<long double>(pitch) - 48) * 32);
        const long double fromMiddleC = static_cast<long double>(pitch) - 60;
        for (int i = 0; i < 4; ++i) f.factors[i] = keyScaleFactor(r, fromMiddleC, keyScales[i]);
        std::copy(keyScales, keyScales + 4, f.keyScales);
        f.pitch = pitch;
        f.valid = true;
    }
    v.pitchTarget = f.target;
    v.keyPosition = f.keyPosition;
    v.envA.retime(f.factors[0]);
    v.envB.retime(f.factors[1]);
    v.modA.setKeyScale(f.factors[2]);
    v.modB.setKeyScale(f.factors[3]);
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
