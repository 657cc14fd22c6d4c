#pragma once

#include <atomic>
#include <memory>

#include "formats/vst3/abi.h"
#include "instance/plugin_instance.h"

// The audio side of the VST3 plug-in: the component with its buses and state, and the processor, over
// an instance that the controller shares once the host connects the two.
class Vst3Processor final : public vst3::IComponent,
                            public vst3::IAudioProcessor,
                            public vst3::IConnectionPoint,
                            public vst3::IProcessContextRequirements {
public:
    explicit Vst3Processor(const char* bankFolder);
    ~Vst3Processor();

    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_CALL addRef() override;
    uint32_t VST3_CALL release() override;

    vst3::tresult VST3_CALL initialize(vst3::FUnknown* context) override;
    vst3::tresult VST3_CALL terminate() override;

    vst3::tresult VST3_CALL getControllerClassId(vst3::TUID classId) override;
    vst3::tresult VST3_CALL setIoMode(int32_t) override { return vst3::kResultOk; }
    int32_t VST3_CALL getBusCount(int32_t type, int32_t direction) override;
    vst3::tresult VST3_CALL getBusInfo(int32_t type, int32_t direction, int32_t index, vst3::BusInfo& bus) override;
    vst3::tresult VST3_CALL getRoutingInfo(vst3::RoutingInfo&, vst3::RoutingInfo&) override {
        return vst3::kResultFalse;
    }
    vst3::tresult VST3_CALL activateBus(int32_t type, int32_t direction, int32_t index, vst3::TBool state) override;
    vst3::tresult VST3_CALL setActive(vst3::TBool state) override;
    vst3::tresult VST3_CALL setState(vst3::IBStream* state) override;
    vst3::tresult VST3_CALL getState(vst3::IBStream* state) override;

    vst3::tresult VST3_CALL setBusArrangements(vst3::SpeakerArrangement* inputs, int32_t inputCount,
                                               vst3::SpeakerArrangement* outputs, int32_t outputCount) override;
    vst3::tresult VST3_CALL getBusArrangement(int32_t direction, int32_t index,
                                              vst3::SpeakerArrangement& arrangement) override;
    vst3::tresult VST3_CALL canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t VST3_CALL getLatencySamples() override { return 0; }
    vst3::tresult VST3_CALL setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult VST3_CALL setProcessing(vst3::TBool) override { return vst3::kResultOk; }
    vst3::tresult VST3_CALL process(vst3::ProcessData& data) override;
    uint32_t VST3_CALL getTailSamples() override { return 0; }

    vst3::tresult VST3_CALL connect(vst3::IConnectionPoint* other) override;
    vst3::tresult VST3_CALL disconnect(vst3::IConnectionPoint*) override { return vst3::kResultOk; }
    vst3::tresult VST3_CALL notify(vst3::IMessage*) override { return vst3::kResultFalse; }

    uint32_t VST3_CALL getProcessContextRequirements() override { return 0; }

    PluginInstance& pluginInstance() { return *instance; }

private:
    void reportProgramChange(vst3::IParameterChanges* changes);

    const std::shared_ptr<PluginInstance> instance;
    // The audio thread's: the program whose values the host was last told.
    int32_t reportedProgram = 0;
    vst3::IHostApplication* host = nullptr;
    std::atomic<uint32_t> references{1};
};
