// Feeds arbitrary states, handed out in fuzz-chosen reads, to the VST3 front through its factory, as a
// host holds it: the component's setState, then setComponentState of the controller connected to it and
// of one left unconnected, which restores into an instance of its own; then the controller's setState,
// which takes only an empty state. The three must agree. A refused state changes nothing the component
// saves or either controller shows; an accepted one saves back to what restores to itself, and the next
// block renders finite samples.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "formats/vst3/abi.h"
#include "formats/vst3/class_ids.h"
#include "formats/vst3/vst3_factory.h"
#include "stream_reads.h"
#include "vst3host/host_objects.h"

namespace {

// The fuzz input as a host's stream.
class PatternStream final : public HostObject<vst3::IBStream> {
public:
    explicit PatternStream(StreamReads& reads) : reads(reads) {}

    vst3::tresult VST3_CALL read(void* buffer, int32_t bytes, int32_t* bytesRead) override {
        const StreamReads::Read done = reads.read(buffer, bytes < 0 ? 0 : static_cast<size_t>(bytes));
        if (bytesRead != nullptr)
            *bytesRead = done.kind == StreamReads::Kind::overstated && bytes < INT32_MAX
                             ? bytes + 1
                             : static_cast<int32_t>(done.size);
        return done.kind == StreamReads::Kind::failure ? vst3::kResultFalse : vst3::kResultOk;
    }
    vst3::tresult VST3_CALL write(void*, int32_t, int32_t*) override { return vst3::kNotImplemented; }
    vst3::tresult VST3_CALL seek(int64_t, int32_t, int64_t*) override { return vst3::kNotImplemented; }
    vst3::tresult VST3_CALL tell(int64_t* position) override {
        if (position == nullptr) return vst3::kInvalidArgument;
        *position = static_cast<int64_t>(reads.delivered());
        return vst3::kResultOk;
    }

private:
    StreamReads& reads;
};

template <class Interface>
Interface* query(vst3::FUnknown* object, const vst3::Uid& iid) {
    void* found = nullptr;
    if (object->queryInterface(iid.bytes, &found) != vst3::kResultOk || found == nullptr) std::abort();
    return static_cast<Interface*>(found);
}

// What a controller shows the host of the programs: every parameter's value and every program's name.
struct Shown {
    std::vector<double> values;
    std::u16string names;
    bool operator==(const Shown&) const = default;
};

// The component with its processor, the controller connected to it and an unconnected one, processing.
class Vst3FuzzPlugin {
public:
    Vst3FuzzPlugin() {
        vst3::IPluginFactory* factory = vst3PluginFactory(nullptr);
        component = make<vst3::IComponent>(factory, kProcessorClassId.bytes, vst3::kIComponentIid);
        component->initialize(&host);
        processor = query<vst3::IAudioProcessor>(component, vst3::kIAudioProcessorIid);
        vst3::TUID controllerClass;
        if (component->getControllerClassId(controllerClass) != vst3::kResultOk) std::abort();
        for (vst3::IEditController*& made : {std::ref(connected), std::ref(unconnected)}) {
            made = make<vst3::IEditController>(factory, controllerClass, vst3::kIEditControllerIid);
            made->initialize(&host);
        }
        componentPoint = query<vst3::IConnectionPoint>(component, vst3::kIConnectionPointIid);
        controllerPoint = query<vst3::IConnectionPoint>(connected, vst3::kIConnectionPointIid);
        componentPoint->connect(controllerPoint);
        controllerPoint->connect(componentPoint);
        vst3::ProcessSetup setup{0, vst3::kSample32, kFrames, 48000};
        if (processor->setupProcessing(setup) != vst3::kResultOk) std::abort();
        component->setActive(1);
        processor->setProcessing(1);
    }
    ~Vst3FuzzPlugin() {
        processor->setProcessing(0);
        component->setActive(0);
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
        for (vst3::FUnknown* reference :
             {static_cast<vst3::FUnknown*>(componentPoint), static_cast<vst3::FUnknown*>(controllerPoint),
              static_cast<vst3::FUnknown*>(processor)})
            reference->release();
        for (vst3::IPluginBase* object :
             {static_cast<vst3::IPluginBase*>(component), static_cast<vst3::IPluginBase*>(connected),
              static_cast<vst3::IPluginBase*>(unconnected)}) {
            object->terminate();
            object->release();
        }
    }
    Vst3FuzzPlugin(const Vst3FuzzPlugin&) = delete;
    Vst3FuzzPlugin& operator=(const Vst3FuzzPlugin&) = delete;

    // The state the component saves now.
    std::vector<uint8_t> saved() {
        MemoryStream out;
        if (component->getState(&out) != vst3::kResultOk) std::abort();
        return out.bytes;
    }
    bool restore(const std::vector<uint8_t>& bytes) {
        MemoryStream in(bytes);
        return component->setState(&in) == vst3::kResultOk;
    }

    static Shown shown(vst3::IEditController* controller) {
        Shown result;
        vst3::ParameterInfo info;
        for (int32_t index = 0; controller->getParameterInfo(index, info) == vst3::kResultOk; ++index)
            result.values.push_back(controller->getParamNormalized(info.id));
        auto* units = query<vst3::IUnitInfo>(controller, vst3::kIUnitInfoIid);
        vst3::ProgramListInfo list;
        if (units->getProgramListInfo(0, list) != vst3::kResultOk) std::abort();
        vst3::String128 name;
        for (int32_t program = 0; program < list.programCount; ++program) {
            if (units->getProgramName(list.id, program, name) != vst3::kResultOk) std::abort();
            result.names += name;
            result.names += u'\n';
        }
        units->release();
        return result;
    }

    // A note through one block; false when a sample is not finite.
    bool render() {
        EventList events;
        vst3::Event note{};
        note.type = vst3::kNoteOnEvent;
        note.noteOn = {0, 60, 0, 0.8f, 0, -1};
        events.events.push_back(note);
        note.sampleOffset = kFrames / 2;
        note.type = vst3::kNoteOffEvent;
        note.noteOff = {0, 60, 0, -1, 0};
        events.events.push_back(note);
        processStereo(*processor, kFrames, left, right, &events, nullptr);
        for (int32_t i = 0; i < kFrames; ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) return false;
        return true;
    }

    vst3::IComponent* component;
    vst3::IEditController* connected;
    vst3::IEditController* unconnected;

private:
    static constexpr int32_t kFrames = 64;

    template <class Interface>
    static Interface* make(vst3::IPluginFactory* factory, const char* classId, const vst3::Uid& iid) {
        void* made = nullptr;
        if (factory->createInstance(classId, iid.bytes, &made) != vst3::kResultOk || made == nullptr) std::abort();
        return static_cast<Interface*>(made);
    }

    HostApplication host;
    vst3::IAudioProcessor* processor;
    vst3::IConnectionPoint* componentPoint;
    vst3::IConnectionPoint* controllerPoint;
    float left[kFrames] = {};
    float right[kFrames] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Vst3FuzzPlugin plugin;
    StreamReads reads(data, size);
    PatternStream stream(reads);
    const std::vector<uint8_t> before = plugin.saved();
    const Shown connectedBefore = Vst3FuzzPlugin::shown(plugin.connected);
    const Shown unconnectedBefore = Vst3FuzzPlugin::shown(plugin.unconnected);

    const bool taken = plugin.component->setState(&stream) == vst3::kResultOk;
    reads.restart();
    const bool checked = plugin.connected->setComponentState(&stream) == vst3::kResultOk;
    reads.restart();
    const bool restored = plugin.unconnected->setComponentState(&stream) == vst3::kResultOk;
    if (checked != taken || restored != taken) std::abort();
    const std::vector<uint8_t> accepted = plugin.saved();

    // The controller keeps no state of its own, so whatever it is given changes nothing.
    reads.restart();
    const bool ownTaken = plugin.connected->setState(&stream) == vst3::kResultOk;
    if ((reads.stateLength() == 0 && !ownTaken) || plugin.saved() != accepted) std::abort();

    if (!taken) {
        if (accepted != before || Vst3FuzzPlugin::shown(plugin.connected) != connectedBefore ||
            Vst3FuzzPlugin::shown(plugin.unconnected) != unconnectedBefore)
            std::abort();
        return 0;
    }
    if (Vst3FuzzPlugin::shown(plugin.unconnected) != Vst3FuzzPlugin::shown(plugin.connected)) std::abort();
    if (!plugin.render() || !plugin.restore(accepted) || plugin.saved() != accepted) std::abort();
    return 0;
}
