#pragma once

#include <cstdint>

#include "formats/lv2/abi.h"
#include "formats/lv2/port_layout.h"
#include "instance/plugin_instance.h"
#include "instance/session_state.h"

// The plug-in object an LV2 host talks to: maps control ports, timed MIDI, the editor's atom messages
// and the state interface onto the instance.
class Lv2SynthPlugin {
public:
    // log is the host's log feature, or null.
    Lv2SynthPlugin(double sampleRate, const char* bundlePath, const LV2_URID_Map& map, const LV2_Log_Log* log);
    Lv2SynthPlugin(const Lv2SynthPlugin&) = delete;
    Lv2SynthPlugin& operator=(const Lv2SynthPlugin&) = delete;

    void connectPort(uint32_t port, void* data);
    // Forgets the notes of an earlier activation; programs and settings stay.
    void activate() { instance.forgetNotes(); }
    void run(uint32_t frames);

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

private:
    void readEditorMessages();
    void applyPortChanges();
    void queueMidi();
    void writeNotify();
    // Off the audio thread: says in the host's log that a state was refused, and why.
    LV2_State_Status refused(LV2_State_Status status, const char* why);

    PluginInstance instance;
    float* controls[kProgramPort + 1] = {};
    float* playingProgram = nullptr;
    const LV2_Atom_Sequence* midiInput = nullptr;
    float* left = nullptr;
    float* right = nullptr;
    const float* clipOutput = nullptr;
    float* soundingVoices = nullptr;
    LV2_Atom_Sequence* notify = nullptr;
    // The control values of the last run; before the first, the ports' declared defaults, so that a
    // host's values set before the first run are applied and its defaults leave the bank as it is.
    float lastControls[kProgramPort + 1] = {};

    LV2_URID midiEventType;
    LV2_URID chunkType;
    LV2_URID sequenceType;
    LV2_URID sessionKey;
    LV2_URID programKey;
    LV2_URID errorType;
    const LV2_Log_Log* log;

    // The editor's messages, read and applied on the audio thread: a whole session it sends after a
    // file load or a clear, and an empty chunk that asks for the session on the notify port.
    SessionState editorSession;
    bool editorSessionWaiting = false;
    bool notifyWanted = false;
    SessionState notifyState;
    // The refusals an open editor was last told of.
    int32_t notifiedRefusals = 0;
};
