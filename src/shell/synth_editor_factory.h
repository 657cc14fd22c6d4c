#pragma once

class AEffEditor;
class SynthPlugin;

// Makes the plug-in's editor, or returns null in the headless build.
AEffEditor* createSynthEditor(SynthPlugin* plugin);
