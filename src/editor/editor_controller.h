#pragma once

#include <cstdint>

class ProgramStore;
class StoreLock;

// What the synthesiser's editor asks of the plug-in it edits, whatever the format: parameters and
// programs as the host sees them, the gestures around a drag, the program store for the commands that
// handle whole programs, and the settings and counts the editor shows. Every call answers at once, from
// any thread but the audio one.
class EditorController {
public:
    // Parameters, with host values from 0 to 1.
    virtual void setParameter(int32_t index, float value) = 0;
    virtual float getParameter(int32_t index) = 0;
    virtual void getParameterName(int32_t index, char* text) = 0;
    virtual void getParameterDisplay(int32_t index, char* text) = 0;
    // Bracket the changes of one drag, so that the host records them as one gesture.
    virtual void beginEdit(int32_t index) = 0;
    virtual void endEdit(int32_t index) = 0;

    // Programs: the host's current program and its name.
    virtual int32_t getProgram() = 0;
    virtual void setProgram(int32_t program) = 0;
    virtual void getProgramName(char* name) = 0;
    // The program that plays: the current one, or where a MIDI program change moved it since (VST 2),
    // as of the latest block; below 0 while the controller does not know the plug-in's programs yet.
    virtual int32_t playingProgram() = 0;
    virtual void programName(int32_t program, char* name) = 0;
    // The store that the file and clear commands read and change: touch it only while programLock is
    // held, and never hold that across a dialog or a file read; the changes take effect on release.
    virtual ProgramStore& programs() = 0;
    virtual StoreLock& programLock() = 0;
    // Tells the host that program names or values changed without its asking.
    virtual void programsChanged() = 0;

    // Settings and status.
    virtual bool clipOutput() = 0;
    virtual void setClipOutput(bool on) = 0;
    // The voices sounding at the end of the latest block.
    virtual int32_t soundingVoiceCount() = 0;
    // How many saved states the plug-in refused (its programs staying as they were), as far as known.
    virtual int32_t refusedStateCount() = 0;
    // Lets a host that runs its own loop on the editor's thread breathe while a drag holds that thread.
    virtual void keepHostAlive() = 0;

protected:
    ~EditorController() = default;
};
