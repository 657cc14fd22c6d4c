#pragma once

#include <cstdint>

#include "formats/vst2/audio_effect_x.h"
#include "formats/vst2/vst2_editor.h"
#include "instance/instance_editor_controller.h"
#include "instance/plugin_instance.h"

// The plug-in object a VST 2 host talks to: maps the host's calls onto the instance, which decides
// everything, and tells the host what the editor did.
class SynthPlugin : public AudioEffectX, private EditorHostCalls {
public:
    static constexpr int32_t kUniqueId = fourCharacters('b', 'r', 'e', 'l');
    static constexpr int32_t kVendorVersion = 0x60000;
    // Host texts are cut to this many characters; the parameter texts of the system all fit.
    static constexpr int kHostTextLength = 63;
    static constexpr int kProgramNameLength = kVstMaxProgNameLen - 1;

    // makeEditor, when given, makes the plug-in's editor.
    explicit SynthPlugin(audioMasterCallback audioMaster, Vst2EditorFactory makeEditor = nullptr);

    // Processing.
    int32_t processEvents(VstEvents* events) override;
    void process(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;

    // Parameters.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override { return instance.parameterValue(index); }
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* label) override;

    // Programs.
    void setProgram(int32_t program) override;
    int32_t getProgram() override { return instance.program(); }
    void setProgramName(char* name) override { instance.renameProgram(name); }
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool copyProgram(int32_t destination) override { return instance.copyProgram(destination); }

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

    // The editor's way in.
    EditorController& controller() { return editorController; }
    PluginInstance& pluginInstance() { return instance; }
    // The audio thread's engine.
    SynthEngine& engine() { return instance.audioEngine(); }

private:
    void beginEdit(int32_t index) override { AudioEffectX::beginEdit(index); }
    void endEdit(int32_t index) override { AudioEffectX::endEdit(index); }
    void parameterEdited(int32_t index, float value) override;
    void programSelected() override { refreshEditor(); }
    void programsChanged() override { updateDisplay(); }
    void keepHostAlive() override { masterIdle(); }

    void refreshEditor();

    PluginInstance instance;
    InstanceEditorController editorController{instance, *this};
};
