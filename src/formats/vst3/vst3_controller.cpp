#include "formats/vst3/vst3_controller.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "formats/vst3/class_ids.h"
#include "formats/vst3/host_parameters.h"
#include "formats/vst3/state_stream.h"
#include "formats/vst3/vst3_view.h"
#include "formats/vst3/wide_text.h"
#include "instance/session_state.h"
#include "patch/parameter_table.h"

namespace {

constexpr int kTextSize = 128;
constexpr int32_t kParamTitlesChanged = 1 << 4;

bool isMidiControl(vst3::ParamID id) { return host_parameters::isMidiParameter(id) && id != host_parameters::kProgram; }

}  // namespace

Vst3Controller::Vst3Controller(const char* bankFolder, EditorFactory makeEditor)
    : instance(std::make_shared<PluginInstance>(bankFolder, PluginInstance::ProgramFollows::kPlayingProgram)),
      makeEditor(makeEditor) {}

Vst3Controller::~Vst3Controller() {
    if (handler != nullptr) handler->release();
}

vst3::tresult Vst3Controller::queryInterface(const vst3::TUID iid, void** object) {
    if (object == nullptr) return vst3::kInvalidArgument;
    if (vst3::kFUnknownIid == iid || vst3::kIPluginBaseIid == iid || vst3::kIEditControllerIid == iid)
        *object = static_cast<vst3::IEditController*>(this);
    else if (vst3::kIUnitInfoIid == iid) *object = static_cast<vst3::IUnitInfo*>(this);
    else if (vst3::kIMidiMappingIid == iid) *object = static_cast<vst3::IMidiMapping*>(this);
    else if (vst3::kIConnectionPointIid == iid) *object = static_cast<vst3::IConnectionPoint*>(this);
    else {
        *object = nullptr;
        return vst3::kNoInterface;
    }
    addRef();
    return vst3::kResultOk;
}

uint32_t Vst3Controller::addRef() { return references.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t Vst3Controller::release() {
    const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

vst3::tresult Vst3Controller::terminate() {
    setComponentHandler(nullptr);
    return vst3::kResultOk;
}

// State: the controller keeps none of its own; the component's state is the instance's.

vst3::tresult Vst3Controller::setComponentState(vst3::IBStream* state) {
    std::vector<uint8_t> bytes;
    if (!readWholeStream(state, bytes)) return vst3::kResultFalse;
    // A shared instance holds the state already, the host having given it to the component first.
    if (sharing) {
        auto session = std::make_unique<SessionState>();
        if (!readSessionState(bytes.data(), bytes.size(), *session)) return vst3::kResultFalse;
    } else if (!instance->restoreState(bytes.data(), bytes.size())) {
        return vst3::kResultFalse;
    }
    showProgramInEditor();
    return vst3::kResultOk;
}

vst3::tresult Vst3Controller::setState(vst3::IBStream* state) {
    std::vector<uint8_t> bytes;
    return readWholeStream(state, bytes) && bytes.empty() ? vst3::kResultOk : vst3::kResultFalse;
}

// Parameters.

int32_t Vst3Controller::getParameterCount() { return host_parameters::kCount; }

vst3::tresult Vst3Controller::getParameterInfo(int32_t index, vst3::ParameterInfo& info) {
    return host_parameters::describe(index, info) ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult Vst3Controller::getParamStringByValue(vst3::ParamID id, vst3::ParamValue value, vst3::String128 text) {
    if (text == nullptr || id >= static_cast<vst3::ParamID>(host_parameters::kCount)) return vst3::kInvalidArgument;
    char display[kTextSize] = {};
    const int32_t step = host_parameters::toStep(id, value);
    if (host_parameters::isInstanceParameter(id)) parameterValueText(display, static_cast<int>(id), step);
    else if (id == host_parameters::kProgram) instance->programName(step, display);
    else std::snprintf(display, sizeof display, "%d", static_cast<int>(step));
    toWideText(text, display, 128);
    return vst3::kResultOk;
}

vst3::tresult Vst3Controller::getParamValueByString(vst3::ParamID id, vst3::TChar* text, vst3::ParamValue& value) {
    char typed[kTextSize];
    if (id >= static_cast<vst3::ParamID>(host_parameters::kCount) || !fromWideText(typed, text, kTextSize))
        return vst3::kInvalidArgument;
    int step = 0;
    if (host_parameters::isInstanceParameter(id)) {
        if (!PluginInstance::parseParameter(static_cast<int>(id), typed, step)) return vst3::kResultFalse;
    } else if (id == host_parameters::kProgram) {
        char name[kTextSize];
        for (step = 0; step < kProgramCount; ++step) {
            instance->programName(step, name);
            if (std::strcmp(name, typed) == 0) break;
        }
        if (step == kProgramCount) return vst3::kResultFalse;
    } else {
        char* end = nullptr;
        const long number = std::strtol(typed, &end, 10);
        if (end == typed || *end != 0 || number < 0 || number > (id == host_parameters::kPitchBend ? 16383 : 127))
            return vst3::kResultFalse;
        step = static_cast<int>(number);
    }
    value = host_parameters::fromStep(id, step);
    return vst3::kResultOk;
}

vst3::ParamValue Vst3Controller::normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue value) {
    if (id == host_parameters::kPitchBend) return host_parameters::toStep(id, value);
    return host_parameters::stepCount(id) > 0 ? host_parameters::toStep(id, value) : value;
}

vst3::ParamValue Vst3Controller::plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plain) {
    const int32_t largest = id == host_parameters::kPitchBend ? 16383 : host_parameters::stepCount(id);
    if (largest <= 0) return plain;
    const double clamped = plain < 0 ? 0 : plain > largest ? largest : plain;
    return host_parameters::fromStep(id, static_cast<int32_t>(clamped + 0.5));
}

vst3::ParamValue Vst3Controller::getParamNormalized(vst3::ParamID id) {
    if (host_parameters::isInstanceParameter(id))
        return host_parameters::fromStep(id, instance->parameterStep(static_cast<int>(id)));
    if (id == host_parameters::kProgram) return host_parameters::fromStep(id, instance->program());
    if (isMidiControl(id)) return midiParameterValues[id - host_parameters::kProgram];
    return 0;
}

// Once the instance is shared, the host's parameter changes reach it through the processor only: written
// here too, they would land on whatever program is current before the processor's block takes its own.
vst3::tresult Vst3Controller::setParamNormalized(vst3::ParamID id, vst3::ParamValue value) {
    if (!(value >= 0 && value <= 1)) return vst3::kInvalidArgument;
    if (host_parameters::isInstanceParameter(id)) {
        if (!sharing) instance->setParameterValue(static_cast<int>(id), static_cast<float>(value));
        if (view != nullptr) view->showParameter(static_cast<int32_t>(id), static_cast<float>(value));
        return vst3::kResultOk;
    }
    // A program the host selects is current at once, so that the parameters the host reads next are
    // its own; the processor's block then selects it again, before the block's parameter changes.
    if (id == host_parameters::kProgram) {
        const int32_t program = host_parameters::toStep(id, value);
        if (program != instance->program()) {
            instance->selectProgram(program);
            showProgramInEditor();
        }
        return vst3::kResultOk;
    }
    if (!isMidiControl(id)) return vst3::kInvalidArgument;
    midiParameterValues[id - host_parameters::kProgram] = value;
    return vst3::kResultOk;
}

void Vst3Controller::idle() {
    // The program changes on the audio thread too, by MIDI or the host's program parameter.
    if (instance->program() == shownProgram) return;
    showProgramInEditor();
    tellHostValuesChanged();
}

vst3::tresult Vst3Controller::setComponentHandler(vst3::IComponentHandler* newHandler) {
    if (newHandler == handler) return vst3::kResultOk;
    if (newHandler != nullptr) newHandler->addRef();
    if (handler != nullptr) handler->release();
    handler = newHandler;
    return vst3::kResultOk;
}

vst3::IPlugView* Vst3Controller::createView(vst3::FIDString name) {
    if (makeEditor == nullptr || view != nullptr || name == nullptr || std::strcmp(name, vst3::kEditorViewType) != 0)
        return nullptr;
    view = new Vst3View(*this, *instance, *this, makeEditor);
    return view;
}

void Vst3Controller::viewClosed(Vst3View* closed) {
    if (view == closed) view = nullptr;
}

// The program list.

vst3::tresult Vst3Controller::getUnitInfo(int32_t unitIndex, vst3::UnitInfo& info) {
    if (unitIndex != 0) return vst3::kInvalidArgument;
    info = {};
    info.id = vst3::kRootUnitId;
    info.parentUnitId = vst3::kNoParentUnitId;
    info.programListId = host_parameters::kProgramList;
    toWideText(info.name, "Root", 128);
    return vst3::kResultOk;
}

vst3::tresult Vst3Controller::getProgramListInfo(int32_t listIndex, vst3::ProgramListInfo& info) {
    if (listIndex != 0) return vst3::kInvalidArgument;
    info = {};
    info.id = host_parameters::kProgramList;
    info.programCount = kProgramCount;
    toWideText(info.name, "Programs", 128);
    return vst3::kResultOk;
}

vst3::tresult Vst3Controller::getProgramName(vst3::ProgramListID listId, int32_t programIndex, vst3::String128 name) {
    if (listId != host_parameters::kProgramList || programIndex < 0 || programIndex >= kProgramCount || name == nullptr)
        return vst3::kInvalidArgument;
    char text[kTextSize] = {};
    instance->programName(programIndex, text);
    toWideText(name, text, 128);
    return vst3::kResultOk;
}

vst3::tresult Vst3Controller::selectUnit(vst3::UnitID id) {
    return id == vst3::kRootUnitId ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult Vst3Controller::getUnitByBus(int32_t type, int32_t direction, int32_t busIndex, int32_t,
                                           vst3::UnitID& unitId) {
    if (type != vst3::kEvent || direction != vst3::kInput || busIndex != 0) return vst3::kResultFalse;
    unitId = vst3::kRootUnitId;
    return vst3::kResultOk;
}

// MIDI.

vst3::tresult Vst3Controller::getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                          vst3::CtrlNumber controller, vst3::ParamID& id) {
    if (busIndex != 0 || channel < 0 || channel > 15) return vst3::kResultFalse;
    // Every channel plays alike, so each controller has one parameter for all sixteen.
    switch (controller) {
    case vst3::kPitchBend: id = host_parameters::kPitchBend; return vst3::kResultTrue;
    case 123: id = host_parameters::kAllNotesOff; return vst3::kResultTrue;
    case 126: id = host_parameters::kMonoModeOn; return vst3::kResultTrue;
    default: return vst3::kResultFalse;
    }
}

// The connection: the processor sends its instance, which replaces this controller's own.

vst3::tresult Vst3Controller::notify(vst3::IMessage* message) {
    if (message == nullptr || message->getMessageID() == nullptr ||
        std::strcmp(message->getMessageID(), kInstanceMessageId) != 0)
        return vst3::kResultFalse;
    vst3::IAttributeList* attributes = message->getAttributes();
    const void* data = nullptr;
    uint32_t size = 0;
    if (attributes == nullptr || attributes->getBinary(kInstanceAttribute, data, size) != vst3::kResultOk ||
        size != sizeof(InstanceHandOver) || data == nullptr)
        return vst3::kResultFalse;
    InstanceHandOver handOver;
    std::memcpy(&handOver, data, sizeof handOver);
    // A message from another module's processor, or one arriving under an open editor, changes nothing.
    if (handOver.module != &kInstanceMessageId || handOver.instance == nullptr || view != nullptr)
        return vst3::kResultFalse;
    instance = *handOver.instance;
    sharing = true;
    return vst3::kResultOk;
}

// What the editor does, told to the host.

void Vst3Controller::beginEdit(int32_t index) {
    if (handler != nullptr) handler->beginEdit(static_cast<vst3::ParamID>(index));
}

void Vst3Controller::endEdit(int32_t index) {
    if (handler != nullptr) handler->endEdit(static_cast<vst3::ParamID>(index));
}

void Vst3Controller::parameterEdited(int32_t index, float value) {
    if (handler != nullptr) handler->performEdit(static_cast<vst3::ParamID>(index), value);
    if (view != nullptr) view->showParameter(index, value);
}

void Vst3Controller::programSelected() {
    if (handler != nullptr) {
        const vst3::ParamID id = host_parameters::kProgram;
        handler->beginEdit(id);
        handler->performEdit(id, host_parameters::fromStep(id, instance->program()));
        handler->endEdit(id);
    }
    showProgramInEditor();
    tellHostValuesChanged();
}

void Vst3Controller::programsChanged() {
    if (handler == nullptr) return;
    void* found = nullptr;
    if (handler->queryInterface(vst3::kIUnitHandlerIid.bytes, &found) == vst3::kResultOk && found != nullptr) {
        auto* unitHandler = static_cast<vst3::IUnitHandler*>(found);
        unitHandler->notifyProgramListChange(host_parameters::kProgramList, vst3::kAllPrograms);
        unitHandler->release();
    }
    // The program names are the program parameter's value texts too.
    handler->restartComponent(kParamTitlesChanged | vst3::kParamValuesChanged);
}

// Never from inside a call of the host's: a host may hold its own locks there that its restart takes.
void Vst3Controller::tellHostValuesChanged() {
    if (handler != nullptr) handler->restartComponent(vst3::kParamValuesChanged);
}

void Vst3Controller::showProgramInEditor() {
    shownProgram = instance->program();
    if (view == nullptr) return;
    for (int32_t index = kProgramParamCount - 1; index >= 0; --index)
        view->showParameter(index, instance->parameterValue(index));
}
