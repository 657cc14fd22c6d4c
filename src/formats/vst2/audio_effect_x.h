#pragma once

#include "formats/vst2/audio_effect.h"

// The second-generation plug-in object: events, identity texts, pin properties and host queries.
class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    virtual int32_t processEvents(VstEvents* /*events*/) { return 0; }

    virtual bool canParameterBeAutomated(int32_t /*index*/) { return true; }
    virtual int32_t getNumCategories() { return 1; }
    virtual bool getProgramNameIndexed(int32_t /*category*/, int32_t /*index*/, char* /*text*/) { return false; }
    virtual bool copyProgram(int32_t /*destination*/) { return false; }

    virtual bool getInputProperties(int32_t /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual bool getOutputProperties(int32_t /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual VstPlugCategory getPlugCategory();

    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t canDo(char* /*text*/) { return 0; }
    virtual int32_t getGetTailSize() { return 0; }
    virtual int32_t getVstVersion() { return 2300; }

    void isSynth(bool state) { setFlag(effFlagsIsSynth, state); }
    // Asks the host for MIDI; the filter is 1 for every message.
    void wantEvents(int32_t filter = 1);
    bool beginEdit(int32_t index);
    bool endEdit(int32_t index);
    // Tells the host that program names or parameter values changed.
    bool updateDisplay();
    // Asks the host for its rate and keeps a positive answer.
    float updateSampleRate();
    int32_t updateBlockSize();
};
