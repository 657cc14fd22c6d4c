#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/synth_engine.h"
#include "lv2/abi.h"
#include "lv2_shell/port_layout.h"
#include "lv2_shell/session_state.h"
#include "shell/midi_event_queue.h"
#include "shell/record_handover.h"

// The plug-in object an LV2 host talks to: maps control ports and timed MIDI onto the engine, and
// saves and restores the whole program store as the instance's state.
class Lv2SynthPlugin {
public:
    Lv2SynthPlugin(double sampleRate, const char* bundlePath, const LV2_URID_Map& map);
    Lv2SynthPlugin(const Lv2SynthPlugin&) = delete;
    Lv2SynthPlugin& operator=(const Lv2SynthPlugin&) = delete;

    void connectPort(uint32_t port, void* data);
    // Forgets the notes of an earlier activation; programs and settings stay.
    void activate();
    void run(uint32_t frames);

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

private:
    // A restored state on its way to the audio thread: the whole session, or one program (a preset)
    // for the current program.
    struct StateChange {
        SessionState session;
        bool wholeSession = false;
    };

    void loadDefaultBank(const char* bundlePath);
    void readEditorMessages();
    void takeOver(const StateChange& change);
    void applyStateChange();
    void applyPortChanges();
    void queueMidi();
    void writeNotify();
    void snapshot(SessionState& state);

    SynthEngine engine;
    MidiEventQueue eventQueue;
    float* controls[kProgramPort + 1] = {};
    float* playingProgram = nullptr;
    const LV2_Atom_Sequence* midiInput = nullptr;
    float* left = nullptr;
    float* right = nullptr;
    const float* clipOutput = nullptr;
    float* soundingVoices = nullptr;
    LV2_Atom_Sequence* notify = nullptr;
    // The control values of the last run; the first values a run sees are taken as they stand.
    float lastControls[kProgramPort + 1] = {};
    bool controlsSeen = false;

    LV2_URID midiEventType;
    LV2_URID chunkType;
    LV2_URID sequenceType;
    LV2_URID sessionKey;
    LV2_URID programKey;

    // Held by the audio thread (without waiting) while it changes the store or the global settings,
    // and by save while it copies them; the audio thread leaves its changes for the next run instead.
    std::mutex storeMutex;
    // Restored states on their way to the audio thread.
    RecordHandover<StateChange> restored;
    std::atomic<int32_t> currentProgram{0};

    // The editor's messages, read and applied on the audio thread: a whole session it sends after a
    // file load or a clear, and an empty chunk that asks for the session on the notify port.
    StateChange editorChange;
    bool editorChangeWaiting = false;
    bool notifyWanted = false;
    SessionState notifyState;
};
