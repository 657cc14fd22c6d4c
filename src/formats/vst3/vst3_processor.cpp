#include "formats/vst3/vst3_processor.h"

#include <cmath>
#include <cstring>

#include "formats/vst3/class_ids.h"
#include "formats/vst3/host_parameters.h"
#include "formats/vst3/state_stream.h"
#include "formats/vst3/timed_block.h"
#include "formats/vst3/wide_text.h"

namespace {

bool isOutputAudio(int32_t type, int32_t direction) { return type == vst3::kAudio && direction == vst3::kOutput; }
bool isInputEvents(int32_t type, int32_t direction) { return type == vst3::kEvent && direction == vst3::kInput; }

}  // namespace

Vst3Processor::Vst3Processor(const char* bankFolder)
    : instance(std::make_shared<PluginInstance>(bankFolder, PluginInstance::ProgramFollows::kPlayingProgram)) {}

Vst3Processor::~Vst3Processor() {
    if (host != nullptr) host->release();
}

vst3::tresult Vst3Processor::queryInterface(const vst3::TUID iid, void** object) {
    if (object == nullptr) return vst3::kInvalidArgument;
    if (vst3::kFUnknownIid == iid || vst3::kIPluginBaseIid == iid || vst3::kIComponentIid == iid)
        *object = static_cast<vst3::IComponent*>(this);
    else if (vst3::kIAudioProcessorIid == iid) *object = static_cast<vst3::IAudioProcessor*>(this);
    else if (vst3::kIConnectionPointIid == iid) *object = static_cast<vst3::IConnectionPoint*>(this);
    else if (vst3::kIProcessContextRequirementsIid == iid)
        *object = static_cast<vst3::IProcessContextRequirements*>(this);
    else {
        *object = nullptr;
        return vst3::kNoInterface;
    }
    addRef();
    return vst3::kResultOk;
}

uint32_t Vst3Processor::addRef() { return references.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t Vst3Processor::release() {
    const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

vst3::tresult Vst3Processor::initialize(vst3::FUnknown* context) {
    if (host != nullptr) return vst3::kResultFalse;
    if (context != nullptr) {
        void* found = nullptr;
        if (context->queryInterface(vst3::kIHostApplicationIid.bytes, &found) == vst3::kResultOk)
            host = static_cast<vst3::IHostApplication*>(found);
    }
    return vst3::kResultOk;
}

vst3::tresult Vst3Processor::terminate() {
    if (host != nullptr) host->release();
    host = nullptr;
    return vst3::kResultOk;
}

vst3::tresult Vst3Processor::getControllerClassId(vst3::TUID classId) {
    if (classId == nullptr) return vst3::kInvalidArgument;
    std::memcpy(classId, kControllerClassId.bytes, sizeof kControllerClassId.bytes);
    return vst3::kResultOk;
}

int32_t Vst3Processor::getBusCount(int32_t type, int32_t direction) {
    return isOutputAudio(type, direction) || isInputEvents(type, direction) ? 1 : 0;
}

vst3::tresult Vst3Processor::getBusInfo(int32_t type, int32_t direction, int32_t index, vst3::BusInfo& bus) {
    if (index != 0 || getBusCount(type, direction) == 0) return vst3::kInvalidArgument;
    bus = {};
    bus.mediaType = type;
    bus.direction = direction;
    bus.busType = vst3::kMain;
    bus.flags = vst3::kDefaultActive;
    bus.channelCount = type == vst3::kAudio ? 2 : 16;
    toWideText(bus.name, type == vst3::kAudio ? "Output" : "MIDI Input", 128);
    return vst3::kResultOk;
}

vst3::tresult Vst3Processor::activateBus(int32_t type, int32_t direction, int32_t index, vst3::TBool) {
    return index == 0 && getBusCount(type, direction) == 1 ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult Vst3Processor::setActive(vst3::TBool state) {
    // Hosts deactivate between processing runs: nothing may go on sounding into the next.
    if (!state) instance->forgetNotes();
    return vst3::kResultOk;
}

vst3::tresult Vst3Processor::setState(vst3::IBStream* state) {
    std::vector<uint8_t> bytes;
    if (!readWholeStream(state, bytes)) return vst3::kResultFalse;
    return instance->restoreState(bytes.data(), bytes.size()) ? vst3::kResultOk : vst3::kResultFalse;
}

vst3::tresult Vst3Processor::getState(vst3::IBStream* state) {
    return writeWholeStream(state, instance->saveState()) ? vst3::kResultOk : vst3::kResultFalse;
}

vst3::tresult Vst3Processor::setBusArrangements(vst3::SpeakerArrangement*, int32_t inputCount,
                                                vst3::SpeakerArrangement* outputs, int32_t outputCount) {
    const bool stereoOut = inputCount == 0 && outputCount == 1 && outputs != nullptr && outputs[0] == vst3::kStereo;
    return stereoOut ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::tresult Vst3Processor::getBusArrangement(int32_t direction, int32_t index,
                                               vst3::SpeakerArrangement& arrangement) {
    if (direction != vst3::kOutput || index != 0) return vst3::kInvalidArgument;
    arrangement = vst3::kStereo;
    return vst3::kResultOk;
}

vst3::tresult Vst3Processor::canProcessSampleSize(int32_t symbolicSampleSize) {
    return symbolicSampleSize == vst3::kSample32 ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::tresult Vst3Processor::setupProcessing(vst3::ProcessSetup& setup) {
    if (setup.symbolicSampleSize != vst3::kSample32) return vst3::kResultFalse;
    const auto rate = static_cast<float>(setup.sampleRate);
    if (!(rate > 0) || !std::isfinite(rate)) return vst3::kInvalidArgument;
    instance->setSampleRate(rate);
    return vst3::kResultOk;
}

vst3::tresult Vst3Processor::process(vst3::ProcessData& data) {
    renderTimedBlock(*instance, data);
    reportProgramChange(data.outputParameterChanges);
    return vst3::kResultOk;
}

// A program that changed on the audio thread (by MIDI, the program parameter or a restored state) brings
// its own parameter values, which the host learns as changes of the processor's output.
void Vst3Processor::reportProgramChange(vst3::IParameterChanges* changes) {
    const int32_t program = instance->program();
    if (program == reportedProgram || changes == nullptr) return;
    reportedProgram = program;
    auto report = [changes](vst3::ParamID id, double value) {
        int32_t index = 0;
        if (vst3::IParamValueQueue* queue = changes->addParameterData(id, index)) queue->addPoint(0, value, index);
    };
    report(host_parameters::kProgram, host_parameters::fromStep(host_parameters::kProgram, program));
    for (int index = 0; index < kProgramParamCount; ++index)
        report(static_cast<vst3::ParamID>(index),
               host_parameters::fromStep(static_cast<vst3::ParamID>(index), instance->parameterStep(index)));
}

vst3::tresult Vst3Processor::connect(vst3::IConnectionPoint* other) {
    if (other == nullptr) return vst3::kInvalidArgument;
    if (host == nullptr) return vst3::kResultFalse;
    // The instance travels as its address, which only this module's controller takes: see
    // Vst3Controller::notify.
    vst3::TUID messageClass;
    std::memcpy(messageClass, vst3::kIMessageIid.bytes, 16);
    void* made = nullptr;
    if (host->createInstance(messageClass, messageClass, &made) != vst3::kResultOk || made == nullptr)
        return vst3::kResultFalse;
    auto* message = static_cast<vst3::IMessage*>(made);
    message->setMessageID(kInstanceMessageId);
    vst3::IAttributeList* attributes = message->getAttributes();
    const InstanceHandOver handOver{&kInstanceMessageId, &instance};
    if (attributes != nullptr) attributes->setBinary(kInstanceAttribute, &handOver, sizeof handOver);
    other->notify(message);
    message->release();
    return vst3::kResultOk;
}
