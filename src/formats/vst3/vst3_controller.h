#pragma once

#include <atomic>
#include <memory>

#include "editor/synth_editor_factory.h"
#include "formats/vst3/abi.h"
#include "instance/instance_editor_controller.h"
#include "instance/plugin_instance.h"

class Vst3View;

// The edit side of the VST3 plug-in: parameters, the program list, the MIDI mapping and the editor.
// It edits an instance of its own until the host connects it to the processor, whose instance it
// then shares.
class Vst3Controller final : public vst3::IEditController,
                             public vst3::IUnitInfo,
                             public vst3::IMidiMapping,
                             public vst3::IConnectionPoint,
                             private EditorHostCalls {
public:
    Vst3Controller(const char* bankFolder, EditorFactory makeEditor);
    ~Vst3Controller();

    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_CALL addRef() override;
    uint32_t VST3_CALL release() override;

    vst3::tresult VST3_CALL initialize(vst3::FUnknown*) override { return vst3::kResultOk; }
    vst3::tresult VST3_CALL terminate() override;

    vst3::tresult VST3_CALL setComponentState(vst3::IBStream* state) override;
    vst3::tresult VST3_CALL setState(vst3::IBStream* state) override;
    vst3::tresult VST3_CALL getState(vst3::IBStream*) override { return vst3::kResultOk; }
    int32_t VST3_CALL getParameterCount() override;
    vst3::tresult VST3_CALL getParameterInfo(int32_t index, vst3::ParameterInfo& info) override;
    vst3::tresult VST3_CALL getParamStringByValue(vst3::ParamID id, vst3::ParamValue value,
                                                  vst3::String128 text) override;
    vst3::tresult VST3_CALL getParamValueByString(vst3::ParamID id, vst3::TChar* text,
                                                  vst3::ParamValue& value) override;
    vst3::ParamValue VST3_CALL normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::ParamValue VST3_CALL plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plain) override;
    vst3::ParamValue VST3_CALL getParamNormalized(vst3::ParamID id) override;
    vst3::tresult VST3_CALL setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult VST3_CALL setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* VST3_CALL createView(vst3::FIDString name) override;

    int32_t VST3_CALL getUnitCount() override { return 1; }
    vst3::tresult VST3_CALL getUnitInfo(int32_t unitIndex, vst3::UnitInfo& info) override;
    int32_t VST3_CALL getProgramListCount() override { return 1; }
    vst3::tresult VST3_CALL getProgramListInfo(int32_t listIndex, vst3::ProgramListInfo& info) override;
    vst3::tresult VST3_CALL getProgramName(vst3::ProgramListID listId, int32_t programIndex,
                                           vst3::String128 name) override;
    vst3::tresult VST3_CALL getProgramInfo(vst3::ProgramListID, int32_t, const char*, vst3::String128) override {
        return vst3::kResultFalse;
    }
    vst3::tresult VST3_CALL hasProgramPitchNames(vst3::ProgramListID, int32_t) override { return vst3::kResultFalse; }
    vst3::tresult VST3_CALL getProgramPitchName(vst3::ProgramListID, int32_t, int16_t, vst3::String128) override {
        return vst3::kResultFalse;
    }
    vst3::UnitID VST3_CALL getSelectedUnit() override { return vst3::kRootUnitId; }
    vst3::tresult VST3_CALL selectUnit(vst3::UnitID id) override;
    vst3::tresult VST3_CALL getUnitByBus(int32_t type, int32_t direction, int32_t busIndex, int32_t channel,
                                         vst3::UnitID& unitId) override;
    vst3::tresult VST3_CALL setUnitProgramData(int32_t, int32_t, vst3::IBStream*) override {
        return vst3::kResultFalse;
    }

    vst3::tresult VST3_CALL getMidiControllerAssignment(int32_t busIndex, int16_t channel, vst3::CtrlNumber controller,
                                                        vst3::ParamID& id) override;

    vst3::tresult VST3_CALL connect(vst3::IConnectionPoint*) override { return vst3::kResultOk; }
    vst3::tresult VST3_CALL disconnect(vst3::IConnectionPoint*) override { return vst3::kResultOk; }
    vst3::tresult VST3_CALL notify(vst3::IMessage* message) override;

    PluginInstance& pluginInstance() { return *instance; }
    // The view tells its controller when it goes, and calls idle from its timer.
    void viewClosed(Vst3View* view);
    void idle();

private:
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    void parameterEdited(int32_t index, float value) override;
    void programSelected() override;
    void programsChanged() override;
    void keepHostAlive() override {}

    void showProgramInEditor();
    void tellHostValuesChanged();

    std::shared_ptr<PluginInstance> instance;
    // True once the instance is the processor's.
    bool sharing = false;
    int32_t shownProgram = -1;
    const EditorFactory makeEditor;
    vst3::IComponentHandler* handler = nullptr;
    Vst3View* view = nullptr;
    // The values the host last gave the MIDI parameters, which stand for no state of the instance.
    double midiParameterValues[4] = {0, 0.5, 0, 0};
    std::atomic<uint32_t> references{1};
};
