#pragma once

#include <cstdint>

#include "formats/vst3/abi.h"
#include "patch/program.h"

// The parameters a VST3 host sees: the instance's parameters under their own indices, the program
// change, and the hidden parameters that IMidiMapping binds pitch bend, All Notes Off and Mono Mode
// On to, whose changes become those MIDI messages again.
namespace host_parameters {

constexpr vst3::ParamID kProgram = kParamCount;
constexpr vst3::ParamID kPitchBend = kProgram + 1;
constexpr vst3::ParamID kAllNotesOff = kProgram + 2;
constexpr vst3::ParamID kMonoModeOn = kProgram + 3;
constexpr int32_t kCount = kParamCount + 4;
constexpr vst3::ProgramListID kProgramList = 1;

inline bool isInstanceParameter(vst3::ParamID id) { return id < static_cast<vst3::ParamID>(kParamCount); }
inline bool isMidiParameter(vst3::ParamID id) { return id >= kProgram && id < static_cast<vst3::ParamID>(kCount); }

// The distinct values of a parameter less one: 0 for a continuous one.
int32_t stepCount(vst3::ParamID id);
// Fills in everything the host asks about a parameter but its title's program-dependent parts.
bool describe(int32_t index, vst3::ParameterInfo& info);
double defaultValue(vst3::ParamID id);
// A normalised value as the step of a stepped parameter.
int32_t toStep(vst3::ParamID id, double value);
double fromStep(vst3::ParamID id, int32_t step);
// The MIDI message a change of a MIDI parameter stands for, status | data1 << 8 | data2 << 16.
uint32_t midiMessage(vst3::ParamID id, double value);

}  // namespace host_parameters
