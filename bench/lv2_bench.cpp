// lv2bench URI [--notes N] [--seconds S] [--programs N [--first N] --program-port SYMBOL]
// The CPU cost of any LV2 instrument holding a chord, as vsthost bench measures a VST 2 one: the plug-in is
// found through the LV2 path, every control input sits at its default, and the chord starts in the first
// block. With --programs, programs first to first + N - 1 are set in turn through the named control port, each in an
// instance of its own.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlock = 512;
constexpr uint32_t kSequenceBytes = 65536;
constexpr double kRate = 48000;

double processCpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The host features peers ask for: URI maps, options and a worker that works at once.
struct Features {
    std::vector<std::string> uris;
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
                         auto& uris = static_cast<Features*>(h)->uris;
                         for (size_t i = 0; i < uris.size(); ++i)
                             if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
                         uris.emplace_back(uri);
                         return static_cast<LV2_URID>(uris.size());
                     }};
    LV2_URID_Unmap unmap{this, [](LV2_URID_Unmap_Handle h, LV2_URID urid) -> const char* {
                             auto& uris = static_cast<Features*>(h)->uris;
                             return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
                         }};
    const LV2_Worker_Interface* worker = nullptr;
    LV2_Handle instance = nullptr;
    LV2_Worker_Schedule schedule{this, [](LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
                                     auto* self = static_cast<Features*>(h);
                                     if (!self->worker) return LV2_WORKER_ERR_UNKNOWN;
                                     self->worker->work(
                                         self->instance,
                                         [](LV2_Worker_Respond_Handle r, uint32_t n, const void* d) {
                                             auto* f = static_cast<Features*>(r);
                                             return f->worker->work_response(f->instance, n, d);
                                         },
                                         self, size, data);
                                     return LV2_WORKER_SUCCESS;
                                 }};
    int32_t block = kBlock, sequence = kSequenceBytes;
    float rate = static_cast<float>(kRate);
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{LV2_URID__map, &map}, unmapFeature{LV2_URID__unmap, &unmap};
    LV2_Feature scheduleFeature{LV2_WORKER__schedule, &schedule}, optionsFeature{LV2_OPTIONS__options, nullptr};
    LV2_Feature bounded{LV2_BUF_SIZE__boundedBlockLength, nullptr}, fixed{LV2_BUF_SIZE__fixedBlockLength, nullptr};
    std::vector<const LV2_Feature*> list;

    Features() {
        const LV2_URID intType = map.map(this, LV2_ATOM__Int), floatType = map.map(this, LV2_ATOM__Float);
        auto option = [&](const char* key, LV2_URID type, const void* value) {
            options.push_back({LV2_OPTIONS_INSTANCE, 0, map.map(this, key), 4, type, value});
        };
        option(LV2_BUF_SIZE__maxBlockLength, intType, &block);
        option(LV2_BUF_SIZE__minBlockLength, intType, &block);
        option(LV2_BUF_SIZE__nominalBlockLength, intType, &block);
        option(LV2_BUF_SIZE__sequenceSize, intType, &sequence);
        option(LV2_PARAMETERS__sampleRate, floatType, &rate);
        options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
        optionsFeature.data = options.data();
        list = {&mapFeature, &unmapFeature, &scheduleFeature, &optionsFeature, &bounded, &fixed, nullptr};
    }
};

// An aligned atom sequence buffer.
struct Sequence {
    std::vector<uint64_t> storage = std::vector<uint64_t>(kSequenceBytes / 8);
    LV2_Atom_Sequence* get() { return reinterpret_cast<LV2_Atom_Sequence*>(storage.data()); }
    void clear(LV2_URID sequenceType) {
        get()->atom = {sizeof(LV2_Atom_Sequence_Body), sequenceType};
        get()->body = {0, 0};
    }
    void readyForOutput(LV2_URID chunkType) { get()->atom = {kSequenceBytes - sizeof(LV2_Atom), chunkType}; }
    void addMidi(LV2_URID midiType, const uint8_t bytes[3]) {
        // Events follow the body's contents, each padded to eight bytes.
        uint8_t* const end =
            reinterpret_cast<uint8_t*>(storage.data()) + sizeof(LV2_Atom) + lv2_atom_pad_size(get()->atom.size);
        const LV2_Atom_Event header{{0}, {3, midiType}};
        std::memcpy(end, &header, sizeof header);
        std::memcpy(end + sizeof header, bytes, 3);
        get()->atom.size += static_cast<uint32_t>(sizeof header + lv2_atom_pad_size(3));
    }
};

// CPU seconds per audio second of one instance holding the chord, with the given control values.
double chordCost(LilvWorld* world, const LilvPlugin* plugin, Features& features, int notes, double seconds,
                 const char* programPort, int program) {
    LilvInstance* instance = lilv_plugin_instantiate(plugin, kRate, features.list.data());
    if (!instance) {
        std::fprintf(stderr, "cannot instantiate %s\n", lilv_node_as_uri(lilv_plugin_get_uri(plugin)));
        std::exit(1);
    }
    features.instance = lilv_instance_get_handle(instance);
    features.worker =
        static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance, LV2_WORKER__interface));
    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> controls(ports, 0), minimum(ports), maximum(ports), defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    std::vector<std::vector<float>> audioBuffers;
    std::vector<Sequence> sequences(ports);
    const LV2_URID sequenceType = features.map.map(&features, LV2_ATOM__Sequence);
    const LV2_URID chunkType = features.map.map(&features, LV2_ATOM__Chunk);
    const LV2_URID midiType = features.map.map(&features, LV2_MIDI__MidiEvent);
    Sequence* midiIn = nullptr;
    std::vector<Sequence*> outputs;
    float* programControl = nullptr;
    for (uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        const bool isInput = lilv_port_is_a(plugin, port, input);
        if (lilv_port_is_a(plugin, port, audio)) {
            audioBuffers.emplace_back(kBlock, 0.0f);
            lilv_instance_connect_port(instance, p, audioBuffers.back().data());
        } else if (lilv_port_is_a(plugin, port, control)) {
            controls[p] = std::isnan(defaults[p]) ? 0 : defaults[p];
            const char* symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
            if (programPort && std::strcmp(symbol, programPort) == 0) programControl = &controls[p];
            lilv_instance_connect_port(instance, p, &controls[p]);
        } else if (lilv_port_is_a(plugin, port, atom)) {
            lilv_instance_connect_port(instance, p, sequences[p].get());
            if (isInput && !midiIn) midiIn = &sequences[p];
            else if (isInput) sequences[p].clear(sequenceType);
            else outputs.push_back(&sequences[p]);
        } else {
            lilv_instance_connect_port(instance, p, nullptr);
        }
    }
    lilv_instance_activate(instance);
    // A plug-in may take the first values it finds as where it stands, so the program comes in a later run.
    if (midiIn) midiIn->clear(sequenceType);
    for (Sequence* output : outputs) output->readyForOutput(chunkType);
    lilv_instance_run(instance, 0);
    if (programControl) *programControl = static_cast<float>(program);
    const auto total = static_cast<long long>(seconds * kRate);
    double cpu = 0;
    for (long long done = 0; done < total; done += kBlock) {
        const auto frames = static_cast<uint32_t>(total - done < kBlock ? total - done : kBlock);
        if (midiIn) {
            midiIn->clear(sequenceType);
            for (int n = 0; done == 0 && n < notes; ++n) {
                const uint8_t on[3] = {0x90, static_cast<uint8_t>(36 + (7 * n) % 84), 100};
                midiIn->addMidi(midiType, on);
            }
        }
        for (Sequence* output : outputs) output->readyForOutput(chunkType);
        const double start = processCpuSeconds();
        lilv_instance_run(instance, frames);
        cpu += processCpuSeconds() - start;
    }
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    for (LilvNode* node : {audio, control, atom, input}) lilv_node_free(node);
    return cpu / (static_cast<double>(total) / kRate);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr, "usage: lv2bench URI [--notes N] [--seconds S] [--programs N [--first N] --program-port SYMBOL]\n");
        return 2;
    }
    int notes = 8, programs = 0, first = 0;
    double seconds = 10;
    const char* programPort = nullptr;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--notes") notes = std::atoi(argv[i + 1]);
        else if (option == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (option == "--programs") programs = std::atoi(argv[i + 1]);
        else if (option == "--first") first = std::atoi(argv[i + 1]);
        else if (option == "--program-port") programPort = argv[i + 1];
        else return std::fprintf(stderr, "unknown option %s\n", argv[i]), 2;
    }
    // Peers built on Qt need a platform even without a window.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, argv[1]);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    if (!plugin) {
        std::fprintf(stderr, "no LV2 plug-in %s on the LV2 path\n", argv[1]);
        return 1;
    }
    Features features;
    if (programs > 0 && programPort) {
        for (int program = first; program < first + programs; ++program)
            std::printf("program %d: %.6f CPU seconds per audio second\n", program,
                        chordCost(world, plugin, features, notes, seconds, programPort, program));
    } else {
        std::printf("%d notes, %.3f audio seconds: %.6f CPU seconds per audio second\n", notes, seconds,
                    chordCost(world, plugin, features, notes, seconds, nullptr, 0));
    }
    lilv_node_free(uri);
    lilv_world_free(world);
    return 0;
}
