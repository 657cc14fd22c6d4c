#pragma once

class AEffEditor;
class AudioEffectX;
class EditorController;

// Makes a plug-in's editor for the plug-in that controls it; a plug-in given none has no editor.
using EditorFactory = AEffEditor* (*)(AudioEffectX* effect, EditorController& controller);

// The synthesiser's editor on the OS's window system and file dialog.
AEffEditor* createSynthEditor(AudioEffectX* effect, EditorController& controller);
