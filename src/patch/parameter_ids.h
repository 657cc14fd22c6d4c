#pragma once

#include <cstdint>

// The index of every host parameter, and the bits of the modulation routing word that the select
// parameters write. Everything else names parameters and routing bits through this header.
namespace param {

enum Id : int {
    // Amplitude.
    kAmpOutput,
    kAmpEnvelopeSelect,
    kAmpModulatorSelect,
    kAmpModulatorDepth,
    // Panning.
    kPanOutput,
    kPanModulatorSelect,
    kPanModulatorDepth,
    // Oscillator: glide, range, sync and the pitch of both oscillators.
    kGlideSwitch,
    kGlideRate,
    kRange,
    kOscSyncMode,
    kPitchEnvelopeSelect,
    kPitchEnvelopeDepth,
    kPitchModulatorSelect,
    kPitchModulatorDepth,
    // Oscillator A and its pulse width.
    kOscAWaveform,
    kOscAPulseWidth,
    kWidthEnvelopeSelect,
    kWidthEnvelopeDepth,
    kWidthModulatorSelect,
    kWidthModulatorDepth,
    // Oscillator B and its detune.
    kOscBWaveform,
    kOscBPulseWidth,
    kOscBKeytrack,
    kOscBCoarseTune,
    kOscBFineTune,
    kDetuneEnvelopeSelect,
    kDetuneEnvelopeDepth,
    kDetuneModulatorSelect,
    kDetuneModulatorDepth,
    // Mixer.
    kMixerOscA,
    kMixerOscB,
    kMixerRingmod,
    kMixerNoise,
    // Filter.
    kFilterMode,
    kFilterTrigger,
    kFilterKeytrack,
    kFilterFrequency,
    kFilterResonance,
    kFilterEnvelopeSelect,
    kFilterEnvelopeDepth,
    kFilterModulatorSelect,
    kFilterModulatorDepth,
    // Waveshaper and its filter.
    kShaperMode,
    kShaperDepth,
    kShaperFilter,
    kShaperFrequency,
    kShaperResonance,
    // Envelopes.
    kEnvAAttack,
    kEnvADecay,
    kEnvASustain,
    kEnvARelease,
    kEnvAKeytrack,
    kEnvBAttack,
    kEnvBDecay,
    kEnvBSustain,
    kEnvBRelease,
    kEnvBKeytrack,
    // Modulators.
    kModASpeed,
    kModADelay,
    kModAShape,
    kModAWidth,
    kModAMode,
    kModASync,
    kModAKeytrack,
    kModBSpeed,
    kModBDelay,
    kModBShape,
    kModBWidth,
    kModBMode,
    kModBSync,
    kModBKeytrack,
    // The engine's global settings, in no program.
    kNotelogic,
    kTranspose,
    kTune,
    kVolume,
    kBendRange,
    kVelocityRoute,
    kVelocityScale,
    kVelocityOffset,
};

}  // namespace param

// Every parameter before the global settings is stored in each program and in the files.
constexpr int kProgramParamCount = param::kNotelogic;
constexpr int kGlobalParamCount = param::kVelocityOffset + 1 - param::kNotelogic;
constexpr int kParamCount = kProgramParamCount + kGlobalParamCount;
static_assert(kProgramParamCount == 72 && kParamCount == 80, "the host and the file formats count on these");

// Routing word: each destination owns one bit per source. The select parameters write them; a
// destination's modulation is on while one of its bits is set.
namespace routing {

enum Destination : int { kPitch, kWidthA, kDetuneB, kCutoff, kAmplitude, kPanning };
enum Source : int { kEnvelopeA = 0, kModulatorA = 1, kEnvelopeB = 16, kModulatorB = 17 };

constexpr uint32_t bit(Destination destination, Source source) { return 1u << (2 * destination + source); }

// The bits of source at every destination.
constexpr uint32_t sourceBits(Source source) { return 0x5555u << source; }

}  // namespace routing
