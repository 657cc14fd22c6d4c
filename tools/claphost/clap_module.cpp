#include "clap_module.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

void* openLibrary(const std::string& path) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
#else
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

const void* findSymbol(void* library, const char* name) {
#if defined(_WIN32)
    return reinterpret_cast<const void*>(GetProcAddress(static_cast<HMODULE>(library), name));
#else
    return dlsym(library, name);
#endif
}

void closeLibrary(void* library) {
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(library));
#else
    dlclose(library);
#endif
}

// One thread does everything here, so it is the main thread and the audio thread alike.
const clap_host_thread_check threadCheck{[](const clap_host*) { return true; }, [](const clap_host*) { return true; }};
const clap_host_log hostLog{[](const clap_host*, int32_t severity, const char* message) {
    std::fprintf(stderr, "plug-in log (%d): %s\n", static_cast<int>(severity), message ? message : "");
}};
const clap_host_params hostParams{[](const clap_host*, uint32_t) {}, [](const clap_host*, clap_id, uint32_t) {},
                                  [](const clap_host*) {}};
const clap_host_state hostState{[](const clap_host*) {}};

ClapModule& moduleOf(const clap_host* host) { return *static_cast<ClapModule*>(host->host_data); }

}  // namespace

const clap_host_timer_support ClapModule::timerSupport{[](const clap_host* host, uint32_t, clap_id* id) {
                                                           ClapModule& module = moduleOf(host);
                                                           *id = module.nextTimer++;
                                                           module.timers.push_back(*id);
                                                           return true;
                                                       },
                                                       [](const clap_host* host, clap_id id) {
                                                           auto& timers = moduleOf(host).timers;
                                                           const auto found =
                                                               std::find(timers.begin(), timers.end(), id);
                                                           if (found == timers.end()) return false;
                                                           timers.erase(found);
                                                           return true;
                                                       }};

ClapModule::~ClapModule() {
    if (instance) {
        if (active) {
            instance->stop_processing(instance);
            instance->deactivate(instance);
        }
        instance->destroy(instance);
    }
    if (entry) entry->deinit();
    if (library) closeLibrary(library);
}

bool ClapModule::open(const std::string& path, double sampleRate, uint32_t maxFrames) {
    library = openLibrary(path);
    if (library == nullptr) {
        reason = "cannot load " + path;
        return false;
    }
    entry = static_cast<const clap_plugin_entry*>(findSymbol(library, "clap_entry"));
    if (entry == nullptr || entry->clap_version.major < 1) {
        reason = path + " has no clap_entry of CLAP 1";
        entry = nullptr;
        return false;
    }
    if (!entry->init(path.c_str())) {
        reason = "the entry's init failed";
        entry = nullptr;
        return false;
    }
    const auto* factory = static_cast<const clap_plugin_factory*>(entry->get_factory(kClapPluginFactoryId));
    const clap_plugin_descriptor* descriptor =
        factory && factory->get_plugin_count(factory) > 0 ? factory->get_plugin_descriptor(factory, 0) : nullptr;
    if (descriptor == nullptr) {
        reason = "the module offers no plug-in";
        return false;
    }
    host.clap_version = kClapVersion;
    host.host_data = this;
    host.name = "claphost";
    host.vendor = "brelvox";
    host.url = "";
    host.version = "1";
    host.get_extension = [](const clap_host*, const char* id) -> const void* {
        if (std::strcmp(id, kClapThreadCheckId) == 0) return &threadCheck;
        if (std::strcmp(id, kClapLogId) == 0) return &hostLog;
        if (std::strcmp(id, kClapParamsId) == 0) return &hostParams;
        if (std::strcmp(id, kClapStateId) == 0) return &hostState;
        if (std::strcmp(id, kClapTimerSupportId) == 0) return &timerSupport;
        return nullptr;
    };
    host.request_restart = host.request_process = host.request_callback = [](const clap_host*) {};
    instance = factory->create_plugin(factory, &host, descriptor->id);
    if (instance == nullptr || !instance->init(instance)) {
        reason = "the plug-in cannot be made";
        return false;
    }
    if (!instance->activate(instance, sampleRate, 1, maxFrames) || !instance->start_processing(instance)) {
        reason = "the plug-in does not start";
        return false;
    }
    active = true;
    return true;
}

void ClapModule::addMidi(uint32_t time, const uint8_t message[3]) {
    events.addMidi(time, message[0], message[1], message[2]);
}

void ClapModule::addParameter(uint32_t time, clap_id id, double value) { events.addParameter(time, id, value); }

void ClapModule::process(uint32_t frames, float* left, float* right) {
    events.process(instance, frames, left, right, steadyTime);
    steadyTime += frames;
}

std::vector<ClapModule::OutEvent> ClapModule::takeOutEvents() { return std::exchange(events.sent, {}); }

void ClapModule::fireTimers() {
    const auto* timer = extension<clap_plugin_timer_support>(kClapTimerSupportId);
    if (timer == nullptr) return;
    for (clap_id id : timers) timer->on_timer(instance, id);
}

bool ClapModule::saveState(std::vector<uint8_t>& bytes) const {
    const auto* state = extension<clap_plugin_state>(kClapStateId);
    clap_ostream stream{&bytes, [](const clap_ostream* stream, const void* buffer, uint64_t size) -> int64_t {
                            auto* out = static_cast<std::vector<uint8_t>*>(stream->ctx);
                            const auto* data = static_cast<const uint8_t*>(buffer);
                            out->insert(out->end(), data, data + size);
                            return static_cast<int64_t>(size);
                        }};
    return state != nullptr && state->save(instance, &stream);
}

bool ClapModule::loadState(const std::vector<uint8_t>& bytes) const {
    const auto* state = extension<clap_plugin_state>(kClapStateId);
    struct Reader {
        const std::vector<uint8_t>& bytes;
        size_t position;
    } reader{bytes, 0};
    clap_istream stream{&reader, [](const clap_istream* stream, void* buffer, uint64_t size) -> int64_t {
                            auto& in = *static_cast<Reader*>(stream->ctx);
                            const uint64_t taken = std::min<uint64_t>(size, in.bytes.size() - in.position);
                            if (taken > 0) std::memcpy(buffer, in.bytes.data() + in.position, taken);
                            in.position += taken;
                            return static_cast<int64_t>(taken);
                        }};
    return state != nullptr && state->load(instance, &stream);
}
