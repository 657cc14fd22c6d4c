#include "shell/synth_editor_factory.h"

AEffEditor* createSynthEditor(AudioEffectX*, EditorController&) { return nullptr; }
