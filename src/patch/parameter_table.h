#pragma once

#include <cstdint>

#include "patch/program.h"

class ProgramStore;

// Number of distinct values; 256 for any index outside the table.
int parameterSteps(int index);
// The value a new program (or, for a global setting, the engine) starts with; 0 outside the table.
int parameterDefault(int index);
// True where every step reads as a name ("Off", "A", "Pulse", "Poly 8") rather than a quantity, so a
// host may offer the steps as a list.
bool parameterHasNamedValues(int index);
// Writes the group name into text (when present) and returns its number, -1 past the per-program parameters.
int parameterGroup(char* text, int index);
// Writes the short name of index.
void parameterShortName(char* text, int index);
// Writes the display text of value as a step of index; nothing for a negative index.
void parameterValueText(char* text, int index, int value);
// Writes the short name and the display text of the current value; either text may be null.
// globalValues holds the steps of the engine's global settings, from param::kNotelogic on.
void parameterText(char* nameText, char* displayText, int index, const ProgramStore& store, int32_t program,
                   const uint8_t* globalValues);
// Group, a blank and short name, or the short name alone for a parameter without group.
void hostParameterName(char* text, int index);
