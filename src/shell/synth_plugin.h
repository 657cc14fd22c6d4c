#pragma once

#include <cstdint>
#include <mutex>

#include "editor/editor_controller.h"
#include "engine/synth_engine.h"
#include "shell/midi_event_queue.h"
#include "shell/mutex_store_lock.h"
#include "vst/audio_effect_x.h"

// The plug-in object the host talks to: maps host parameters and programs onto the engine and
// splits each block at the frames of the queued MIDI events. The editor reaches it as its controller.
class SynthPlugin : public AudioEffectX, public EditorController {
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
    int32_t getProgram() override { return curProgram; }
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
    ProgramStore& programs() override { return synthEngine.programs(); }
    StoreLock& programLock() override { return engineStoreLock; }
    void programsChanged() override { updateDisplay(); }
    bool clipOutput() override;
    void setClipOutput(bool on) override;
    int32_t soundingVoiceCount() override;

    SynthEngine& engine() { return synthEngine; }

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
