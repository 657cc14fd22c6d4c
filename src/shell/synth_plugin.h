#pragma once

#include <cstdint>
#include <mutex>

#include "engine/synth_engine.h"
#include "shell/midi_event_queue.h"
#include "shell/mutex_store_lock.h"
#include "vst/audio_effect_x.h"

// The plug-in object the host talks to: maps host parameters and programs onto the engine and
// splits each block at the frames of the queued MIDI events.
class SynthPlugin : public AudioEffectX {
public:
    static constexpr int32_t kUniqueId = fourCharacters('b', 'r', 'e', 'l');
    static constexpr int32_t kVendorVersion = 0x60000;
    // Host texts are cut to this many characters; the parameter texts of the system all fit.
    static constexpr int kHostTextLength = 63;
    static constexpr int kProgramNameLength = kVstMaxProgNameLen - 1;

    explicit SynthPlugin(audioMasterCallback audioMaster);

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

    // The editor's way in. Hold the lock while touching the engine, and never across a dialog or a
    // file read: the audio thread waits on it for every block.
    std::unique_lock<std::mutex> lockEngine() { return std::unique_lock<std::mutex>(engineMutex); }
    SynthEngine& engine() { return synthEngine; }
    // The same lock for the bank and instrument commands, which hold it only while the store changes.
    StoreLock* storeLock() { return &engineStoreLock; }

private:
    void loadDefaultBank();
    void renderBlock(float* left, float* right, int32_t frames);
    float hostValue(int32_t index);
    void refreshEditor();

    SynthEngine synthEngine;
    MidiEventQueue eventQueue;
    // Keeps host and editor calls from the user-interface thread apart from the block render.
    std::mutex engineMutex;
    MutexStoreLock engineStoreLock{engineMutex};
};
