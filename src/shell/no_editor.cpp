#include "shell/synth_editor_factory.h"

AEffEditor* createSynthEditor(SynthPlugin*) { return nullptr; }
