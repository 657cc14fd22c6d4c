#pragma once

class AEffEditor;
class AudioEffectX;
class EditorController;

// Makes the plug-in's editor, or returns null in the headless build.
AEffEditor* createSynthEditor(AudioEffectX* effect, EditorController& controller);
