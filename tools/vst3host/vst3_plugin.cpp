#include "vst3_plugin.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
#if defined(_WIN64)
constexpr const char* kBinary = "\\Contents\\x86_64-win\\brelvox.vst3";
#else
constexpr const char* kBinary = "\\Contents\\x86-win\\brelvox.vst3";
#endif
using EntryProc = bool(VST3_CALL*)();

void* loadModule(const std::string& path) { return reinterpret_cast<void*>(LoadLibraryA(path.c_str())); }
void* moduleSymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
bool enterModule(void* module) {
    auto init = reinterpret_cast<EntryProc>(moduleSymbol(module, "InitDll"));
    return init == nullptr || init();
}
void leaveModule(void* module) {
    if (auto exit = reinterpret_cast<EntryProc>(moduleSymbol(module, "ExitDll"))) exit();
    FreeLibrary(static_cast<HMODULE>(module));
}
#else
constexpr const char* kBinary = "/Contents/x86_64-linux/brelvox.so";

void* loadModule(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* moduleSymbol(void* module, const char* name) { return dlsym(module, name); }
bool enterModule(void* module) {
    auto entry = reinterpret_cast<bool (*)(void*)>(moduleSymbol(module, "ModuleEntry"));
    return entry != nullptr && entry(module);
}
void leaveModule(void* module) {
    if (auto exit = reinterpret_cast<bool (*)()>(moduleSymbol(module, "ModuleExit"))) exit();
    dlclose(module);
}
#endif

template <class Interface>
Interface* query(vst3::FUnknown* object, const vst3::Uid& iid) {
    void* found = nullptr;
    if (object == nullptr || object->queryInterface(iid.bytes, &found) != vst3::kResultOk) return nullptr;
    return static_cast<Interface*>(found);
}

template <class Interface>
void releaseInto(Interface*& object) {
    if (object != nullptr) object->release();
    object = nullptr;
}

}  // namespace

Vst3Plugin::~Vst3Plugin() {
    stop();
    if (componentPoint != nullptr && controllerPoint != nullptr) {
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
    }
    releaseInto(componentPoint);
    releaseInto(controllerPoint);
    releaseInto(mapping);
    if (edit != nullptr) edit->terminate();
    releaseInto(edit);
    releaseInto(processor);
    if (component != nullptr) component->terminate();
    releaseInto(component);
    if (module != nullptr) leaveModule(module);
}

bool Vst3Plugin::open(const std::string& bundle, std::string& error) {
    const std::string binary = bundle + kBinary;
    module = loadModule(binary);
    if (module == nullptr || !enterModule(module)) {
        error = "cannot load " + binary;
        return false;
    }
    auto getFactory = reinterpret_cast<vst3::IPluginFactory*(VST3_CALL*)()>(moduleSymbol(module, "GetPluginFactory"));
    vst3::IPluginFactory* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr) {
        error = binary + " has no plug-in factory";
        return false;
    }
    for (int32_t index = 0; index < factory->countClasses() && component == nullptr; ++index) {
        vst3::PClassInfo info;
        if (factory->getClassInfo(index, &info) != vst3::kResultOk ||
            std::strcmp(info.category, "Audio Module Class") != 0)
            continue;
        void* made = nullptr;
        if (factory->createInstance(info.cid, vst3::kIComponentIid.bytes, &made) == vst3::kResultOk)
            component = static_cast<vst3::IComponent*>(made);
    }
    vst3::TUID controllerId;
    void* made = nullptr;
    if (component == nullptr || component->initialize(&host) != vst3::kResultOk ||
        component->getControllerClassId(controllerId) != vst3::kResultOk ||
        factory->createInstance(controllerId, vst3::kIEditControllerIid.bytes, &made) != vst3::kResultOk) {
        factory->release();
        error = binary + " makes no component with a controller";
        return false;
    }
    factory->release();
    edit = static_cast<vst3::IEditController*>(made);
    processor = query<vst3::IAudioProcessor>(component, vst3::kIAudioProcessorIid);
    if (edit->initialize(&host) != vst3::kResultOk || processor == nullptr) {
        error = binary + " has no processor";
        return false;
    }
    mapping = query<vst3::IMidiMapping>(edit, vst3::kIMidiMappingIid);
    componentPoint = query<vst3::IConnectionPoint>(component, vst3::kIConnectionPointIid);
    controllerPoint = query<vst3::IConnectionPoint>(edit, vst3::kIConnectionPointIid);
    if (componentPoint != nullptr && controllerPoint != nullptr) {
        componentPoint->connect(controllerPoint);
        controllerPoint->connect(componentPoint);
    }
    programId = static_cast<vst3::ParamID>(edit->getParameterCount());
    for (int32_t index = 0; index < edit->getParameterCount(); ++index) {
        vst3::ParameterInfo info;
        if (edit->getParameterInfo(index, info) == vst3::kResultOk &&
            (info.flags & vst3::ParameterInfo::kIsProgramChange) != 0)
            programId = info.id;
    }
    return true;
}

bool Vst3Plugin::start(double sampleRate, int32_t maxBlock, std::string& error) {
    vst3::SpeakerArrangement stereo = vst3::kStereo;
    vst3::ProcessSetup setup{0, vst3::kSample32, maxBlock, sampleRate};
    if (processor->setBusArrangements(nullptr, 0, &stereo, 1) != vst3::kResultTrue ||
        processor->setupProcessing(setup) != vst3::kResultOk || component->setActive(1) != vst3::kResultOk) {
        error = "the plug-in refuses stereo 32-bit processing";
        return false;
    }
    processor->setProcessing(1);
    active = true;
    return true;
}

void Vst3Plugin::process(int32_t frames, float* left, float* right, EventList& events, ParameterChanges& changes) {
    processStereo(*processor, frames, left, right, &events, &changes);
}

void Vst3Plugin::stop() {
    if (!active) return;
    processor->setProcessing(0);
    component->setActive(0);
    active = false;
}

bool Vst3Plugin::saveState(std::vector<uint8_t>& bytes) {
    MemoryStream stream;
    if (component->getState(&stream) != vst3::kResultOk) return false;
    bytes = stream.bytes;
    return true;
}

bool Vst3Plugin::loadState(const std::vector<uint8_t>& bytes) {
    MemoryStream componentStream(bytes);
    MemoryStream controllerStream(bytes);
    return component->setState(&componentStream) == vst3::kResultOk &&
           edit->setComponentState(&controllerStream) == vst3::kResultOk;
}
