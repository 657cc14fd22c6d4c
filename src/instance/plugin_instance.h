#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/synth_engine.h"
#include "instance/change_ring.h"
#include "instance/midi_event_queue.h"
#include "instance/patch_mirror.h"
#include "instance/record_handover.h"
#include "instance/session_state.h"
#include "patch/store_lock.h"

// The synthesiser as every plug-in format sees it: the engine with its programs and default bank,
// the timed event queue, the session state, and one threading contract for every front.
//
// The engine belongs to the audio thread, the thread of the latest beginBlock: its calls change the
// engine at once and never wait (a new audio thread waits only for a change still running on the old
// one, when the host moves its processing between threads). A change from any other thread is written
// to the mirror, which every read answers from, and handed over without waiting; the audio thread
// applies it at its next beginBlock. Interface threads take turns on a lock the audio thread never
// waits for.
class PluginInstance {
public:
    static constexpr int kMaxVoices = SynthEngine::kMaxVoices;

    // Which program the host's current program is: the one the host selected last (VST 2, where a MIDI
    // program change moves only what plays), or the one that plays.
    enum class ProgramFollows { kHostSelection, kPlayingProgram };

    // bankFolder holds the default bank to start with; null or empty for the built-in programs.
    explicit PluginInstance(const char* bankFolder, ProgramFollows follows = ProgramFollows::kHostSelection);
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // Audio thread: every processing call starts with beginBlock, which makes the caller the audio thread
    // and applies what other threads handed over.
    void beginBlock();
    // A MIDI message at frame of the coming render; at frame 0 or before, or with the queue full, it
    // plays at once, so no note is left hanging.
    void queueMidi(uint32_t message, int32_t frame);
    // Adds frames of sound to left and right, each queued event at its frame.
    void render(float* left, float* right, int32_t frames);
    // The program that plays, which a MIDI program change moves too.
    int32_t playingProgram() const { return engine.currentProgram(); }
    // Any thread: the program that plays, a selection's at once and a MIDI program change's from the end
    // of its block.
    int32_t lastPlayedProgram() const { return playedProgram.load(std::memory_order_relaxed); }
    // Takes a whole session (an editor's message) without waiting; false when an interface thread holds
    // the store, and the caller tries again at its next block.
    bool tryTakeSession(const SessionState& session);
    // The whole session as the engine holds it.
    void snapshotOnAudioThread(SessionState& session);
    // True once after a beginBlock that took programs another thread handed over (a restored state).
    bool programsArrived() { return std::exchange(programsTaken, false); }
    // Forgets queued events and sounding notes while no block runs; programs and settings stay.
    void forgetNotes();

    // Any thread. Parameters of the current program (global settings for indices past the programs').
    int parameterStep(int index) const { return mirror.step(program(), index); }
    void setParameterStep(int index, int step);
    float parameterValue(int index) const;
    void setParameterValue(int index, float value);
    // The parameter's host name and the display text of its current step.
    static void parameterName(int index, char* text);
    void parameterDisplay(int index, char* text) const;
    // The step whose display text is text; false when none is.
    static bool parseParameter(int index, const char* text, int& step);

    // Programs.
    int32_t program() const { return hostProgram.load(std::memory_order_relaxed); }
    void selectProgram(int32_t program);
    // Interface threads only, one at a time.
    void programName(int32_t program, char* name);
    void renameProgram(const char* name);
    bool copyProgram(int32_t destination);

    void setSampleRate(float rate);
    bool clipOutput() const { return mirror.clipOutput(); }
    void setClipOutput(bool on);
    // The voices sounding at the end of the latest block.
    int32_t soundingVoiceCount() const { return soundingVoices.load(std::memory_order_relaxed); }

    // State: every program, the global settings and the current program, as versioned bytes. A refused
    // state changes nothing.
    std::vector<uint8_t> saveState();
    bool restoreState(const uint8_t* data, size_t size);
    // One program (an instrument chunk) in place of the current one, which plays it at once.
    bool restoreProgram(const uint8_t* data, size_t size);
    // How many states and programs were refused since the instance began, for the editor to tell.
    int32_t refusedStateCount() const { return refusedStates.load(std::memory_order_relaxed); }
    // Counts a state the front refused before it reached the instance (of the wrong type, too long).
    void countRefusedState() { refusedStates.fetch_add(1, std::memory_order_relaxed); }

    // The store of the editor's file, copy, rename and clear commands; see StoreLock.
    ProgramStore& commandStore() { return programSession.store(); }
    StoreLock& commandLock() { return programSession; }

    // The audio thread's engine, for tests and the front's own audio-thread reads.
    SynthEngine& audioEngine() { return engine; }

    // A seam for tests: runs inside every change made on an interface thread, with the lock held, after
    // the mirror took the change and before the audio thread is handed it.
    class HandOverProbe {
    public:
        virtual void handingOver() = 0;

    protected:
        ~HandOverProbe() = default;
    };
    void setHandOverProbe(HandOverProbe* probe) { handOverProbe = probe; }

private:
    // Keys of the change ring: a stored value of each program, each global setting, then the program
    // selection, the sample rate and output clipping.
    static constexpr uint32_t kFirstGlobalKey = kProgramCount * kProgramParamCount;
    static constexpr uint32_t kProgramKey = kFirstGlobalKey + kGlobalParamCount;
    static constexpr uint32_t kSampleRateKey = kProgramKey + 1;
    static constexpr uint32_t kClipOutputKey = kSampleRateKey + 1;
    static constexpr uint32_t kKeyCount = kClipOutputKey + 1;

    // The program store of the file, copy, rename and clear commands: while locked, a private copy of the
    // mirror's programs; on unlock, whatever the command changed goes to the mirror and the audio thread.
    class ProgramSession : public StoreLock {
    public:
        explicit ProgramSession(PluginInstance& instance) : instance(instance) {}
        ProgramStore& store() { return changed; }
        void lock() override;
        void unlock() override;

    private:
        PluginInstance& instance;
        ProgramStore before;
        ProgramStore changed;
    };

    template <class Change>
    void changePrograms(Change change);
    void takeSessionIntoMirror(const SessionState& session);

    // Audio side. A call on the audio thread brackets its engine change with these; begin is false
    // on every other thread.
    bool beginAudioThreadChange();
    void endAudioThreadChange();
    void applyPendingChanges();
    void applyChange(uint32_t key);
    void takePrograms(const ProgramStore& store);
    // Applies what an interface thread handed over at once when it is itself the audio thread.
    void applyIfAudioThread();
    // Interface side, with interfaceMutex held.
    void handOver(uint32_t key);
    void handOverPrograms();
    void handOverGlobalsAndProgram(const uint8_t* globals, int32_t program);

    SynthEngine engine;
    MidiEventQueue eventQueue;
    PatchMirror mirror;
    const ProgramFollows follows;
    HandOverProbe* handOverProbe = nullptr;
    bool programsTaken = false;
    std::atomic<int32_t> hostProgram{0};
    std::atomic<float> pendingSampleRate{0};
    std::atomic<int32_t> soundingVoices{0};
    std::atomic<int32_t> refusedStates{0};
    std::atomic<int32_t> playedProgram{0};
    // The audio thread's own record of what it last published there, so that a block still playing the
    // program of before a selection does not publish that again.
    int32_t publishedPlayingProgram = 0;
    std::atomic<uintptr_t> audioThread{0};
    std::atomic<int32_t> audioThreadChanges{0};
    std::mutex interfaceMutex;
    ChangeRing<kKeyCount> changes;
    RecordHandover<ProgramStore> storeHandover;
    ProgramSession programSession{*this};

    static_assert(std::atomic<int32_t>::is_always_lock_free && std::atomic<float>::is_always_lock_free &&
                  std::atomic<uintptr_t>::is_always_lock_free);
};
