#pragma once

#include <memory>

class EditorController;
class WindowEditor;

// Makes a plug-in's editor for the controller it edits through; a plug-in given none has no editor.
using EditorFactory = std::unique_ptr<WindowEditor> (*)(EditorController& controller);

// The synthesiser's editor on the OS's window system and file dialog.
std::unique_ptr<WindowEditor> createSynthEditor(EditorController& controller);
