#pragma once

// The name under which every plug-in format presents the synthesiser, and its maker, so that each
// host lists it alike. VST 2 keeps its own short effect name beside them.
constexpr const char* kProductName = "Brel Synth";
constexpr const char* kMakerName = "tolvenar";
