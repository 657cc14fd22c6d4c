#include "lv2_test_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "formats/lv2/uris.h"
#include "formats/lv2/lv2_entry.h"

namespace {

LV2_URID mapUri(void* handle, const char* uri) { return static_cast<Lv2TestHost*>(handle)->map(uri); }

LV2_State_Status storeValue(LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                            uint32_t) {
    auto& store = *static_cast<std::map<uint32_t, Lv2TestHost::StoredValue>*>(handle);
    const auto* bytes = static_cast<const uint8_t*>(value);
    store[key] = {std::vector<uint8_t>(bytes, bytes + size), type};
    return LV2_STATE_SUCCESS;
}

const void* retrieveValue(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) {
    const auto& store = *static_cast<const std::map<uint32_t, Lv2TestHost::StoredValue>*>(handle);
    const auto found = store.find(key);
    if (found == store.end()) return nullptr;
    *size = found->second.bytes.size();
    *type = found->second.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return found->second.bytes.data();
}

int logVprintf(LV2_Log_Handle handle, LV2_URID, const char* format, va_list arguments) {
    char text[1024];
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    static_cast<std::vector<std::string>*>(handle)->emplace_back(text);
    return length;
}

int logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = logVprintf(handle, type, format, arguments);
    va_end(arguments);
    return length;
}

}  // namespace

Lv2TestHost::Lv2TestHost(const char* bundlePath)
    : descriptor(synthDescriptor()),
      uridMap{this, mapUri},
      logFeature{&logMessages, logPrintf, logVprintf},
      sequence(4096),
      notify(kNotifyCapacity / sizeof(uint64_t)),
      leftBuffer(kBlockFrames * 4),
      rightBuffer(kBlockFrames * 4) {
    const LV2_Feature mapFeature = {LV2_URID_MAP_URI, &uridMap};
    const LV2_Feature logUse = {LV2_LOG_LOG_URI, &logFeature};
    const LV2_Feature* features[] = {&mapFeature, &logUse, nullptr};
    instance = descriptor->instantiate(descriptor, 48000, bundlePath, features);
    for (uint32_t port = 0; port < kPortCount; ++port) descriptor->connect_port(instance, port, &controls[port]);
    for (int index = 0; index < kParamCount; ++index) controls[index] = static_cast<float>(parameterDefault(index));
    controls[kClipOutputPort] = 1;
    descriptor->connect_port(instance, kNotifyPort, notify.data());
    descriptor->connect_port(instance, kMidiInputPort, sequence.data());
    descriptor->connect_port(instance, kLeftOutputPort, leftBuffer.data());
    descriptor->connect_port(instance, kRightOutputPort, rightBuffer.data());
    clearEvents();
    descriptor->activate(instance);
}

Lv2TestHost::~Lv2TestHost() {
    if (instance != nullptr) descriptor->cleanup(instance);
}

LV2_URID Lv2TestHost::map(const char* uri) {
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

void Lv2TestHost::clearEvents() {
    auto* header = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
    header->atom = {sizeof(LV2_Atom_Sequence_Body), map(LV2_ATOM_SEQUENCE_URI)};
    header->body = {0, 0};
}

void Lv2TestHost::addEvent(LV2_URID type, const uint8_t* body, uint32_t size) {
    auto* header = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
    auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(sequence.data()) + sizeof(LV2_Atom) +
                                                    header->atom.size);
    event->time.frames = 0;
    event->body = {size, type};
    if (size > 0) std::memcpy(event + 1, body, size);
    header->atom.size += atomEventStride(size);
}

void Lv2TestHost::addMidi(int64_t frame, uint8_t status, uint8_t first, uint8_t second) {
    const uint8_t bytes[3] = {status, first, second};
    addEvent(map(LV2_MIDI_EVENT_URI), bytes, sizeof bytes);
    auto* header = reinterpret_cast<LV2_Atom_Sequence*>(sequence.data());
    auto* last = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(sequence.data()) + sizeof(LV2_Atom) +
                                                   header->atom.size - atomEventStride(3));
    last->time.frames = frame;
}

void Lv2TestHost::addChunk(const std::vector<uint8_t>& body) {
    addEvent(map(LV2_ATOM_CHUNK_URI), body.data(), static_cast<uint32_t>(body.size()));
}

std::vector<std::vector<uint8_t>> Lv2TestHost::notifiedChunks() {
    std::vector<std::vector<uint8_t>> chunks;
    const auto* header = reinterpret_cast<const LV2_Atom_Sequence*>(notify.data());
    const auto* body = reinterpret_cast<const uint8_t*>(&header->body);
    for (uint32_t offset = sizeof(LV2_Atom_Sequence_Body); offset + sizeof(LV2_Atom_Event) <= header->atom.size;) {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + offset);
        if (event->body.type == map(LV2_ATOM_CHUNK_URI)) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(event + 1);
            chunks.emplace_back(bytes, bytes + event->body.size);
        }
        offset += atomEventStride(event->body.size);
    }
    return chunks;
}

void Lv2TestHost::run(uint32_t frames) {
    reinterpret_cast<LV2_Atom*>(notify.data())->size =
        static_cast<uint32_t>(notify.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
    descriptor->run(instance, frames);
    clearEvents();
}

LV2_State_Status Lv2TestHost::save(std::map<uint32_t, StoredValue>& into) {
    const auto* state = static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE_INTERFACE_URI));
    return state->save(instance, storeValue, &into, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
}

LV2_State_Status Lv2TestHost::restore(const std::map<uint32_t, StoredValue>& from) {
    const auto* state = static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE_INTERFACE_URI));
    return state->restore(instance, retrieveValue, const_cast<std::map<uint32_t, StoredValue>*>(&from), 0, nullptr);
}

std::vector<uint8_t> Lv2TestHost::sessionBytes() {
    std::map<uint32_t, StoredValue> saved;
    save(saved);
    return saved[map(BRELVOX_LV2_SESSION_KEY)].bytes;
}
