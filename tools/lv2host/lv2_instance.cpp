#include "lv2_instance.h"

#include <dlfcn.h>

#include <cstring>

#include "formats/lv2/uris.h"

namespace {

LV2_URID mapUri(void* handle, const char* uri) { return static_cast<Lv2Instance*>(handle)->map(uri); }

}  // namespace

Lv2Instance::~Lv2Instance() {
    if (instance != nullptr) {
        if (active && descriptor->deactivate != nullptr) descriptor->deactivate(instance);
        descriptor->cleanup(instance);
    }
    if (library != nullptr) dlclose(library);
}

LV2_URID Lv2Instance::map(const char* uri) {
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

bool Lv2Instance::open(const std::string& binary, const std::string& bundle, const std::string& uri, double sampleRate,
                       uint32_t portCount) {
    library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        message = dlerror();
        return false;
    }
    auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
    if (entry == nullptr) {
        message = "no lv2_descriptor in " + binary;
        return false;
    }
    for (uint32_t index = 0; (descriptor = entry(index)) != nullptr; ++index)
        if (uri == descriptor->URI) break;
    if (descriptor == nullptr) {
        message = "no plug-in " + uri + " in " + binary;
        return false;
    }
    uridMap = {this, mapUri};
    const LV2_Feature mapFeature = {LV2_URID_MAP_URI, &uridMap};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    instance = descriptor->instantiate(descriptor, sampleRate, bundle.c_str(), features);
    if (instance == nullptr) {
        message = "the plug-in refused to be instantiated";
        return false;
    }
    controls.assign(portCount, 0.0f);
    for (uint32_t port = 0; port < portCount; ++port) descriptor->connect_port(instance, port, &controls[port]);
    return true;
}

void Lv2Instance::connectAudio(uint32_t port, float* buffer) { descriptor->connect_port(instance, port, buffer); }

void Lv2Instance::connectSequence(uint32_t port) {
    sequence.assign(kSequenceCapacity / sizeof(uint64_t), 0);
    clearEvents();
    descriptor->connect_port(instance, port, sequence.data());
}

void Lv2Instance::connectOutputSequence(uint32_t port, uint32_t capacity) {
    output.assign((capacity + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    descriptor->connect_port(instance, port, output.data());
}

const LV2_Atom_Sequence* Lv2Instance::outputSequence() const {
    return output.empty() ? nullptr : reinterpret_cast<const LV2_Atom_Sequence*>(output.data());
}

void Lv2Instance::activate() {
    if (descriptor->activate != nullptr) descriptor->activate(instance);
    active = true;
}

void Lv2Instance::clearEvents() {
    auto* header = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
    header->atom.type = map(LV2_ATOM_SEQUENCE_URI);
    header->atom.size = sizeof(LV2_Atom_Sequence_Body);
    header->body.unit = 0;
    header->body.pad = 0;
}

bool Lv2Instance::addMidiEvent(int64_t frame, const uint8_t* bytes, uint32_t size) {
    return addEvent(frame, map(LV2_MIDI_EVENT_URI), bytes, size);
}

bool Lv2Instance::addEvent(int64_t frame, LV2_URID type, const void* body, uint32_t size) {
    auto* header = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
    const uint32_t used = sizeof(LV2_Atom) + header->atom.size;
    if (used + atomEventStride(size) > kSequenceCapacity) return false;
    auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(sequence.data()) + used);
    event->time.frames = frame;
    event->body.size = size;
    event->body.type = type;
    std::memcpy(event + 1, body, size);
    header->atom.size += atomEventStride(size);
    return true;
}

void Lv2Instance::run(uint32_t frames) {
    if (!output.empty())
        reinterpret_cast<LV2_Atom*>(output.data())->size =
            static_cast<uint32_t>(output.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
    descriptor->run(instance, frames);
}

const LV2_State_Interface* Lv2Instance::stateInterface() const {
    if (descriptor->extension_data == nullptr) return nullptr;
    return static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE_INTERFACE_URI));
}
