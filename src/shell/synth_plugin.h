#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "editor/editor_controller.h"
#include "editor/synth_editor_factory.h"
#include "engine/synth_engine.h"
#include "patch/store_lock.h"
#include "shell/change_ring.h"
#include "shell/midi_event_queue.h"
#include "shell/patch_mirror.h"
#include "shell/record_handover.h"
#include "vst/audio_effect_x.h"

// The plug-in object the host talks to: maps host parameters and programs onto the engine and
// splits each block at the frames of the queued MIDI events. The editor reaches it as its controller.
//
// The engine belongs to the audio thread, the thread of the latest processing call: its calls change
// the engine at once and never wait (a new audio thread waits only for a change still running on the
// old one, when the host moves its processing between threads). A change from any other thread is written to the
// mirror, which every read answers from, and handed over without waiting; the audio thread applies it at the start of
// its next block. Interface threads take turns on a lock that the audio thread never takes.
class SynthPlugin : public AudioEffectX, public EditorController {
public:
    static constexpr int32_t kUniqueId = fourCharacters('b', 'r', 'e', 'l');
    static constexpr int32_t kVendorVersion = 0x60000;
    // Host texts are cut to this many characters; the parameter texts of the system all fit.
    static constexpr int kHostTextLength = 63;
    static constexpr int kProgramNameLength = kVstMaxProgNameLen - 1;

    // makeEditor, when given, makes the plug-in's editor.
    explicit SynthPlugin(audioMasterCallback audioMaster, EditorFactory makeEditor = nullptr);

    // Processing.
    int32_t processEvents(VstEvents* events) override;
    void process(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;

    // Parameters.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* label) override;

    // Programs.
    void setProgram(int32_t program) override;
    int32_t getProgram() override { return hostProgram.load(std::memory_order_relaxed); }
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool copyProgram(int32_t destination) override;

    // Host settings.
    void setSampleRate(float rate) override;
    void resume() override;

    // Identity.
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    VstPlugCategory getPlugCategory() override { return kPlugCategSynth; }
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return kVendorVersion; }
    int32_t canDo(char* text) override;

    // The editor's way in, besides the host calls above.
    ProgramStore& programs() override { return programSession.store(); }
    StoreLock& programLock() override { return programSession; }
    void programsChanged() override { updateDisplay(); }
    bool clipOutput() override { return mirror.clipOutput(); }
    void setClipOutput(bool on) override;
    int32_t soundingVoiceCount() override { return soundingVoices.load(std::memory_order_relaxed); }

    // The audio thread's engine; changes from other threads reach it at the start of the next block.
    SynthEngine& engine() { return synthEngine; }

protected:
    // A seam for tests: runs inside every change made on an interface thread, with the lock held, after
    // the mirror took the change and before the audio thread is handed it.
    virtual void handingOver() {}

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
        explicit ProgramSession(SynthPlugin& plugin) : plugin(plugin) {}
        ProgramStore& store() { return changed; }
        void lock() override;
        void unlock() override;

    private:
        SynthPlugin& plugin;
        ProgramStore before;
        ProgramStore changed;
    };

    void loadDefaultBank();
    void renderBlock(float* left, float* right, int32_t frames);
    float hostValue(int32_t index);
    void refreshEditor();
    template <class Change>
    void changePrograms(Change change);

    // Audio side. A call on the audio thread brackets its engine change with these; begin is false
    // on every other thread.
    bool beginAudioThreadChange();
    void endAudioThreadChange();
    void enterAudioThread();
    void applyPendingChanges();
    void publishVoiceCount();
    void applyChange(uint32_t key);
    void takePrograms(const ProgramStore& store);
    // Interface side, with interfaceMutex held.
    void handOver(uint32_t key);
    void handOverPrograms();

    SynthEngine synthEngine;
    MidiEventQueue eventQueue;
    PatchMirror mirror;
    // The host's current program, in place of the SDK's curProgram, which only one thread may touch.
    std::atomic<int32_t> hostProgram{0};
    std::atomic<float> pendingSampleRate{0};
    std::atomic<int32_t> soundingVoices{0};
    std::atomic<uintptr_t> audioThread{0};
    std::atomic<int32_t> audioThreadChanges{0};
    std::mutex interfaceMutex;
    ChangeRing<kKeyCount> changes;
    RecordHandover<ProgramStore> storeHandover;
    ProgramSession programSession{*this};

    static_assert(std::atomic<int32_t>::is_always_lock_free && std::atomic<float>::is_always_lock_free &&
                  std::atomic<uintptr_t>::is_always_lock_free);
};
