#pragma once

#include "dsp/rate_tables.h"
#include "dsp/voice.h"
#include "patch/parameter_ids.h"

// The parameters applyVoiceParameter gives an effect: every one a program stores.
constexpr int kVoiceParamCount = param::kModBKeytrack + 1;
static_assert(kVoiceParamCount == kProgramParamCount, "a program value the voice ignores, or one it lacks");

// Applies one per-program parameter value to a voice; continuous destinations glide when smooth is set.
void applyVoiceParameter(Voice& v, const RateTables& tables, int index, int value, bool smooth);

// Applies all of a program's values to a voice without smoothing, from the last to the first, as one
// applyVoiceParameter each would; values the voice already holds are passed over where applying them again
// would change nothing.
void applyProgramToVoice(Voice& v, const RateTables& tables, const uint8_t (&values)[kVoiceParamCount]);

// Depth parameters: signed Q31, -1.0 at 0, 0 at 128 and 127/128 at 255.
inline int32_t depthOf(int value) { return (value - 128) << 24; }

// Key-tracking factor of envelopes and modulators: +-1/8 to +-1 on either side of "off" at 4.
float keyTrackFactor(int value);
