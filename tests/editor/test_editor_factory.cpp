#include "shell/synth_editor_factory.h"

// The plug-ins of these tests start without an editor; each test attaches a SynthEditor on a
// scripted window, which keeps the real window system out of the test program.
AEffEditor* createSynthEditor(AudioEffectX*, EditorController&) { return nullptr; }
