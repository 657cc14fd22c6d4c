#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "clap_test_host.h"
#include "instance/plugin_instance.h"
#include "patch/parameter_ids.h"
#include "patch/parameter_table.h"
#include "patch/program_store.h"
#include "patch/store_lock.h"

namespace {

constexpr clap_id kProgramParam = kParamCount;

struct Rendered {
    std::vector<float> left, right;
    bool operator==(const Rendered&) const = default;
};

// One event of a script: what the CLAP host sends, and the MIDI message VST 2 would get for it.
struct ScriptEvent {
    uint32_t block;
    uint32_t time;
    enum Kind { kNoteOn, kNoteOff, kMidi } kind;
    uint8_t bytes[3];
    double velocity;
    uint32_t midiMessage;
};

// The notes, pitch bend, all-notes-off, mono mode and program change of VST 2's MIDI, in both dialects.
const std::vector<ScriptEvent> script = {
    {0, 10, ScriptEvent::kNoteOn, {0, 60, 0}, 100 / 127.0, 0x643C90},
    {0, 30, ScriptEvent::kMidi, {0x91, 64, 90}, 0, 0x5A4091},
    {0, 50, ScriptEvent::kMidi, {0xE0, 0, 80}, 0, 0x5000E0},
    {1, 5, ScriptEvent::kNoteOff, {0, 60, 0}, 0.5, 0x403C80},
    {1, 20, ScriptEvent::kMidi, {0xB0, 123, 0}, 0, 0x007BB0},
    {1, 40, ScriptEvent::kMidi, {0xC0, 5, 0}, 0, 0x0005C0},
    {1, 60, ScriptEvent::kNoteOn, {0, 67, 0}, 1.0, 0x7F4390},
    {2, 10, ScriptEvent::kMidi, {0xB0, 126, 0}, 0, 0x007EB0},
    {2, 20, ScriptEvent::kNoteOn, {0, 48, 0}, 0.5, 0x403090},
    {2, 70, ScriptEvent::kNoteOn, {0, 52, 0}, 0.001, 0x013490},
    {3, 99, ScriptEvent::kMidi, {0xE0, 127, 127}, 0, 0x7F7FE0},
    {5, 0, ScriptEvent::kNoteOff, {0, 52, 0}, 0, 0x003480},
};
constexpr uint32_t kBlock = 100;
constexpr uint32_t kBlocks = 12;

TEST(ClapPlugin, NotesAndMidiSoundAsTheSameMidiThroughVst2sPath) {
    ClapTestHost host;
    host.plugin->activate(host.plugin, 44100, 1, 4096);
    host.plugin->start_processing(host.plugin);
    PluginInstance reference(nullptr, PluginInstance::ProgramFollows::kPlayingProgram);
    reference.setSampleRate(44100);
    Rendered clap, vst2;
    for (uint32_t block = 0; block < kBlocks; ++block) {
        reference.beginBlock();
        for (const ScriptEvent& event : script) {
            if (event.block != block) continue;
            reference.queueMidi(event.midiMessage, static_cast<int32_t>(event.time));
            const auto key = static_cast<int16_t>(event.bytes[1]);
            if (event.kind == ScriptEvent::kNoteOn) host.noteOn(event.time, key, event.velocity);
            else if (event.kind == ScriptEvent::kNoteOff) host.noteOff(event.time, key, event.velocity);
            else host.midi(event.time, event.bytes[0], event.bytes[1], event.bytes[2]);
        }
        std::vector<float> left(kBlock, 0.0f), right(kBlock, 0.0f);
        reference.render(left.data(), right.data(), kBlock);
        vst2.left.insert(vst2.left.end(), left.begin(), left.end());
        vst2.right.insert(vst2.right.end(), right.begin(), right.end());
        host.process(kBlock, clap.left, clap.right);
    }
    EXPECT_TRUE(clap == vst2);
    double energy = 0;
    for (float sample : clap.left) energy += sample * sample;
    EXPECT_GT(energy, 0);
    double value = -1;
    host.extension<clap_plugin_params>(kClapParamsId)->get_value(host.plugin, kProgramParam, &value);
    EXPECT_EQ(value, 5) << "the MIDI program change moves the Program parameter";
}

// A parameter event at frame 100 of a block sounds as the same event at the start of a block that
// a host split there; that it sounds at all, against no event, shows it took effect.
TEST(ClapPlugin, ParameterEventsLandOnTheirFrame) {
    struct Change {
        clap_id param;
        double value;
    };
    for (const Change& change : {Change{param::kAmpOutput, 40}, Change{kProgramParam, 7}}) {
        auto render = [&](bool split, bool changed) {
            ClapTestHost host;
            // The built-in programs are all alike: program 7 is made to sound softer.
            host.paramValue(0, kProgramParam, 7);
            host.paramValue(0, param::kAmpOutput, 60);
            host.paramValue(0, kProgramParam, 0);
            host.flush();
            host.plugin->activate(host.plugin, 48000, 1, 4096);
            Rendered out;
            host.noteOn(0, 57, 0.8);
            if (split) host.process(100, out.left, out.right);
            if (changed) host.paramValue(split ? 0 : 100, change.param, change.value);
            host.process(split ? 156 : 256, out.left, out.right);
            host.noteOn(0, 64, 0.8);
            host.process(256, out.left, out.right);
            return out;
        };
        const Rendered whole = render(false, true);
        EXPECT_TRUE(whole == render(true, true)) << change.param;
        EXPECT_FALSE(whole == render(false, false)) << change.param;
    }
}

// Every parameter's description, and its texts both ways for every step.
TEST(ClapPlugin, ParametersDescribeThemselvesAndReadTheirOwnTexts) {
    ClapTestHost host;
    const auto* params = host.extension<clap_plugin_params>(kClapParamsId);
    ASSERT_EQ(params->count(host.plugin), kParamCount + 1u);
    for (uint32_t index = 0; index <= kParamCount; ++index) {
        clap_param_info info;
        ASSERT_TRUE(params->get_info(host.plugin, index, &info));
        EXPECT_EQ(info.id, index);
        EXPECT_NE(info.name[0], 0);
        EXPECT_EQ(info.min_value, 0);
        const int steps = index == kProgramParam ? kProgramCount : parameterSteps(static_cast<int>(index));
        EXPECT_EQ(info.max_value, steps - 1) << index;
        char group[kClapPathSize] = {};
        if (index < kParamCount) {
            parameterGroup(group, static_cast<int>(index));
            EXPECT_EQ(info.default_value, parameterDefault(static_cast<int>(index)));
        }
        EXPECT_STREQ(info.module, group);
        for (int step = 0; step < steps; ++step) {
            char text[64];
            ASSERT_TRUE(params->value_to_text(host.plugin, info.id, step, text, sizeof text));
            double parsed = -1;
            ASSERT_TRUE(params->text_to_value(host.plugin, info.id, text, &parsed)) << index << " " << text;
            char again[64];
            params->value_to_text(host.plugin, info.id, parsed, again, sizeof again);
            EXPECT_STREQ(again, text) << index;
        }
    }
    clap_param_info info;
    EXPECT_FALSE(params->get_info(host.plugin, kParamCount + 1, &info));
    char tiny[4];
    EXPECT_TRUE(params->value_to_text(host.plugin, param::kAmpOutput, 255, tiny, sizeof tiny));
    EXPECT_LT(std::strlen(tiny), sizeof tiny);
    double value;
    EXPECT_FALSE(params->text_to_value(host.plugin, param::kAmpOutput, "no such text", &value));
    EXPECT_TRUE(params->text_to_value(host.plugin, kProgramParam, "42", &value));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(params->text_to_value(host.plugin, kProgramParam, "128", &value));
    EXPECT_FALSE(params->get_value(host.plugin, kParamCount + 1, &value));
}

TEST(ClapPlugin, FlushAppliesValuesWhileNotProcessing) {
    ClapTestHost host;
    const auto* params = host.extension<clap_plugin_params>(kClapParamsId);
    host.paramValue(0, kProgramParam, 9);
    host.paramValue(0, param::kFilterFrequency, 33.4);
    host.paramValue(0, param::kGlideRate, 1e9);
    host.flush();
    double value = -1;
    params->get_value(host.plugin, kProgramParam, &value);
    EXPECT_EQ(value, 9);
    params->get_value(host.plugin, param::kFilterFrequency, &value);
    EXPECT_EQ(value, 33);
    params->get_value(host.plugin, param::kGlideRate, &value);
    EXPECT_EQ(value, parameterSteps(param::kGlideRate) - 1);
}

// The editor's drag reaches the host as one gesture around its values, at the next flush or block.
TEST(ClapPlugin, EditorDragsBecomeGesturesAroundTheirValues) {
    ClapTestHost host(true);
    ASSERT_NE(host.editorController, nullptr);
    host.editorController->beginEdit(param::kFilterFrequency);
    host.editorController->setParameter(param::kFilterFrequency, 0.25f);
    host.editorController->setParameter(param::kFilterFrequency, 0.5f);
    host.editorController->endEdit(param::kFilterFrequency);
    EXPECT_GE(host.flushRequests, 4);
    host.flush();
    double step = 0;
    host.extension<clap_plugin_params>(kClapParamsId)->get_value(host.plugin, param::kFilterFrequency, &step);
    ASSERT_EQ(host.outEvents.size(), 4u);
    EXPECT_EQ(host.outEvents[0].type, kClapEventParamGestureBegin);
    EXPECT_EQ(host.outEvents[1].type, kClapEventParamValue);
    EXPECT_EQ(host.outEvents[2].type, kClapEventParamValue);
    EXPECT_EQ(host.outEvents[2].value, step);
    EXPECT_EQ(host.outEvents[3].type, kClapEventParamGestureEnd);
    for (const auto& event : host.outEvents) EXPECT_EQ(event.param, param::kFilterFrequency);

    host.outEvents.clear();
    host.editorController->setProgram(12);
    host.plugin->activate(host.plugin, 44100, 1, 512);
    std::vector<float> left, right;
    host.process(64, left, right);
    ASSERT_EQ(host.outEvents.size(), 1u);
    EXPECT_EQ(host.outEvents[0].param, kProgramParam);
    EXPECT_EQ(host.outEvents[0].value, 12);
}

std::vector<std::string> programNames(ClapTestHost& host) {
    std::vector<std::string> names;
    const auto* params = host.extension<clap_plugin_params>(kClapParamsId);
    for (int program = 0; program < kProgramCount; ++program) {
        char name[128];
        params->value_to_text(host.plugin, kProgramParam, program, name, sizeof name);
        names.emplace_back(name);
    }
    return names;
}

Rendered playChord(ClapTestHost& host) {
    host.plugin->activate(host.plugin, 44100, 1, 4096);
    Rendered out;
    host.noteOn(0, 60, 0.9);
    host.noteOn(3, 64, 0.7);
    host.process(2000, out.left, out.right);
    host.noteOff(0, 60);
    host.process(1000, out.left, out.right);
    return out;
}

// An edited program, a renamed one and the current program survive a save and a load into a new plug-in.
TEST(ClapPlugin, StateCarriesProgramsNamesAndTheCurrentProgram) {
    ClapTestHost saved(true);
    saved.paramValue(0, kProgramParam, 3);
    saved.paramValue(0, param::kFilterFrequency, 40);
    saved.paramValue(0, param::kAmpOutput, 200);
    saved.flush();
    {
        StoreLockGuard guard(&saved.editorController->programLock());
        saved.editorController->programs().program(17).setName("Renamed");
    }
    const std::vector<uint8_t> state = saved.saveState();
    ASSERT_FALSE(state.empty());

    ClapTestHost loaded;
    ASSERT_TRUE(loaded.loadState(state));
    EXPECT_EQ(loaded.saveState(), state);
    EXPECT_EQ(programNames(loaded), programNames(saved));
    EXPECT_EQ(programNames(loaded)[17], "Renamed");
    EXPECT_FALSE(loaded.rescans.empty());
    EXPECT_TRUE(playChord(loaded) == playChord(saved));
}

// Truncated, emptied and foreign bytes are refused; random damage is refused or taken whole, never
// half-taken, and never crashes.
TEST(ClapPlugin, BadStateIsRefusedAndChangesNothing) {
    ClapTestHost host;
    host.paramValue(0, param::kFilterFrequency, 40);
    host.flush();
    const std::vector<uint8_t> good = host.saveState();
    std::vector<std::vector<uint8_t>> refused = {{}, {'B', 'R', 'L', 's'}, std::vector<uint8_t>(good.size(), 0xA5)};
    for (size_t length : {size_t{1}, size_t{8}, good.size() / 2, good.size() - 1})
        refused.emplace_back(good.begin(), good.begin() + static_cast<long>(length));
    for (const auto& bytes : refused) {
        const int logged = host.errorLogs;
        EXPECT_FALSE(host.loadState(bytes)) << bytes.size();
        EXPECT_EQ(host.saveState(), good);
        EXPECT_EQ(host.errorLogs, logged + 1) << "the refusal is in the host's log";
    }
    std::mt19937 random(23);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> damaged = good;
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
            damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        const std::vector<uint8_t> before = host.saveState();
        if (!host.loadState(damaged)) {
            EXPECT_EQ(host.saveState(), before) << trial;
        }
    }
}

// A host's stream that claims to have read more than the plug-in asked for is broken: its state is
// refused and the host told, without a byte read past the plug-in's buffer.
TEST(ClapPlugin, AStreamClaimingMoreThanAskedIsRefused) {
    ClapTestHost host;
    host.paramValue(0, param::kFilterFrequency, 40);
    host.flush();
    const std::vector<uint8_t> good = host.saveState();
    struct Reader {
        const std::vector<uint8_t>& bytes;
        size_t position;
    } reader{good, 0};
    const clap_istream overstating{&reader, [](const clap_istream* stream, void* buffer, uint64_t size) -> int64_t {
                                       auto& in = *static_cast<Reader*>(stream->ctx);
                                       const size_t taken = std::min<size_t>(size, in.bytes.size() - in.position);
                                       std::memcpy(buffer, in.bytes.data() + in.position, taken);
                                       in.position += taken;
                                       return static_cast<int64_t>(taken == size ? size + 1 : taken);
                                   }};
    EXPECT_FALSE(host.extension<clap_plugin_state>(kClapStateId)->load(host.plugin, &overstating));
    EXPECT_EQ(host.saveState(), good);
    EXPECT_EQ(host.misbehaviourLogs, 1);
}

TEST(ClapPlugin, CallsOffTheirThreadAreLogged) {
    ClapTestHost host;
    EXPECT_EQ(host.misbehaviourLogs, 0);
    host.onMainThread = false;
    host.saveState();
    EXPECT_EQ(host.misbehaviourLogs, 1);
    host.plugin->reset(host.plugin);
    EXPECT_EQ(host.misbehaviourLogs, 1);
}

TEST(ClapPlugin, AProgramMovedByMidiIsRescannedOnTheMainThread) {
    ClapTestHost host;
    host.plugin->activate(host.plugin, 44100, 1, 512);
    std::vector<float> left, right;
    host.process(64, left, right);
    host.plugin->on_main_thread(host.plugin);
    host.rescans.clear();
    host.midi(3, 0xC0, 20, 0);
    const int callbacks = host.callbackRequests;
    host.process(64, left, right);
    EXPECT_EQ(host.callbackRequests, callbacks + 1);
    host.plugin->on_main_thread(host.plugin);
    ASSERT_EQ(host.rescans.size(), 1u);
    EXPECT_EQ(host.rescans[0], kClapParamRescanValues);
}

TEST(ClapPlugin, PortsAndVoices) {
    ClapTestHost host;
    const auto* audio = host.extension<clap_plugin_audio_ports>(kClapAudioPortsId);
    EXPECT_EQ(audio->count(host.plugin, true), 0u);
    ASSERT_EQ(audio->count(host.plugin, false), 1u);
    clap_audio_port_info port;
    ASSERT_TRUE(audio->get(host.plugin, 0, false, &port));
    EXPECT_EQ(port.channel_count, 2u);
    EXPECT_STREQ(port.port_type, "stereo");
    const auto* notes = host.extension<clap_plugin_note_ports>(kClapNotePortsId);
    ASSERT_EQ(notes->count(host.plugin, true), 1u);
    EXPECT_EQ(notes->count(host.plugin, false), 0u);
    clap_note_port_info note;
    ASSERT_TRUE(notes->get(host.plugin, 0, true, &note));
    EXPECT_EQ(note.preferred_dialect, kClapNoteDialectClap);
    clap_voice_info voices;
    ASSERT_TRUE(host.extension<clap_plugin_voice_info>(kClapVoiceInfoId)->get(host.plugin, &voices));
    EXPECT_EQ(voices.voice_capacity, static_cast<uint32_t>(PluginInstance::kMaxVoices));
    EXPECT_EQ(host.extension<void>(kClapGuiId), nullptr) << "a module without editor offers no window";
}

// A preset the discovery factory lists loads as the program its key names; any other is refused.
TEST(ClapPlugin, PresetsLoadTheProgramOfTheirKey) {
    ClapTestHost host;
    const auto* presets = host.extension<clap_plugin_preset_load>(kClapPresetLoadId);
    ASSERT_NE(presets, nullptr);
    EXPECT_TRUE(presets->from_location(host.plugin, kClapPresetLocationPlugin, nullptr, "42"));
    double program = -1;
    host.extension<clap_plugin_params>(kClapParamsId)->get_value(host.plugin, kProgramParam, &program);
    EXPECT_EQ(program, 42);
    EXPECT_FALSE(host.rescans.empty());
    for (const char* key : {"128", "-1", "4x", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(presets->from_location(host.plugin, kClapPresetLocationPlugin, nullptr, key));
    EXPECT_FALSE(presets->from_location(host.plugin, 0, "/some/file", "1"));
    host.extension<clap_plugin_params>(kClapParamsId)->get_value(host.plugin, kProgramParam, &program);
    EXPECT_EQ(program, 42);
}

}  // namespace
