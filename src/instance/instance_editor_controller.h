#pragma once

#include <cstdint>

#include "editor/editor_controller.h"
#include "instance/plugin_instance.h"

// What the editor's actions must tell the host, in each format's own calls.
class EditorHostCalls {
public:
    virtual void beginEdit(int32_t index) = 0;
    virtual void endEdit(int32_t index) = 0;
    // After the editor set a parameter or selected a program, so that the host and the editor's own
    // display follow.
    virtual void parameterEdited(int32_t index, float value) = 0;
    virtual void programSelected() = 0;
    virtual void programsChanged() = 0;
    virtual void keepHostAlive() = 0;

protected:
    ~EditorHostCalls() = default;
};

// The editor's controller over an instance in the same process: every format whose editor runs beside
// its processor takes this one.
class InstanceEditorController final : public EditorController {
public:
    InstanceEditorController(PluginInstance& instance, EditorHostCalls& host) : instance(instance), host(host) {}

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override { return instance.parameterValue(index); }
    void getParameterName(int32_t index, char* text) override { PluginInstance::parameterName(index, text); }
    void getParameterDisplay(int32_t index, char* text) override { instance.parameterDisplay(index, text); }
    void beginEdit(int32_t index) override { host.beginEdit(index); }
    void endEdit(int32_t index) override { host.endEdit(index); }

    int32_t getProgram() override { return instance.program(); }
    void setProgram(int32_t program) override;
    void getProgramName(char* name) override { instance.programName(instance.program(), name); }
    int32_t playingProgram() override { return instance.lastPlayedProgram(); }
    void programName(int32_t program, char* name) override { instance.programName(program, name); }
    ProgramStore& programs() override { return instance.commandStore(); }
    StoreLock& programLock() override { return instance.commandLock(); }
    void programsChanged() override { host.programsChanged(); }

    bool clipOutput() override { return instance.clipOutput(); }
    void setClipOutput(bool on) override { instance.setClipOutput(on); }
    int32_t soundingVoiceCount() override { return instance.soundingVoiceCount(); }
    int32_t refusedStateCount() override { return instance.refusedStateCount(); }
    void keepHostAlive() override { host.keepHostAlive(); }

private:
    PluginInstance& instance;
    EditorHostCalls& host;
};
