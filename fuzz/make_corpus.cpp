// Writes the seed corpora of the fuzz targets, with the project's own writers where it has them:
// make_corpus <folder> creates a folder of seeds for each target in <folder>.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "event_script.h"
#include "instance/plugin_instance.h"
#include "instance/session_state.h"
#include "patch/bank_file.h"
#include "patch/instrument_file.h"
#include "patch/patch_text.h"
#include "patch/program_store.h"

namespace {

namespace fs = std::filesystem;

// The folder must exist already, since a file stream does not create one. Binary mode keeps
// newline bytes untranslated, and a file of the same name is replaced.
void writeSeed(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream file(folder / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> instrumentChunk(const ProgramStore& store, int32_t program) {
    // The first call, with no destination, only measures; the second fills a buffer of exactly
    // that size. The store must not change in between.
    std::vector<uint8_t> chunk(static_cast<size_t>(writeInstrument(nullptr, store, program)));
    writeInstrument(chunk.data(), store, program);
    return chunk;
}

// A store whose programs differ in names and values, so that the seeds reach the upgrade paths.
ProgramStore variedStore() {
    ProgramStore store;
    for (int32_t n = 0; n < kProgramCount; ++n) {
        // Leaves programs 0, 7, 14 and so on unnamed. The instrument seeds rely on this: they take
        // 0 as the unnamed program and 5 as an ordinary one, "Patch 5".
        store.program(n).setName(n % 7 == 0 ? "" : ("Patch " + std::to_string(n)).c_str());
        // Values wrap modulo 256, so neighbouring programs and parameters differ while every byte
        // stays reproducible: program 5, index 20 gives 155 + 140 = 295, stored as 39.
        for (uint32_t index = 0; index < kProgramParamCount; ++index)
            store.program(n).value(index) = static_cast<uint8_t>(n * 31 + index * 7);
    }
    store.program(1).setName(std::string(kMaxNameLength, 'x').c_str());
    return store;
}

void writeInstrumentSeeds(const fs::path& folder) {
    const ProgramStore store = variedStore();
    const ProgramStore defaults;
    writeSeed(folder, "default", instrumentChunk(defaults, 0));
    writeSeed(folder, "unnamed", instrumentChunk(store, 0));
    writeSeed(folder, "longest-name", instrumentChunk(store, 1));
    const std::vector<uint8_t> named = instrumentChunk(store, 5);
    writeSeed(folder, "named", named);
    // The same chunk under every older version the reader upgrades, and one it refuses.
    for (uint8_t version : {3, 4, 5, 6, 9}) {
        // Each version starts from a fresh copy and differs from the "named" seed in byte 4 alone,
        // where the chunk keeps its version.
        std::vector<uint8_t> chunk = named;
        chunk[4] = version;
        writeSeed(folder, "version-" + std::to_string(version), chunk);
    }
}

void writeBankSeeds(const fs::path& folder) {
    for (const auto& [name, store] : {std::pair{"default", ProgramStore()}, std::pair{"varied", variedStore()}}) {
        std::vector<uint8_t> bank(static_cast<size_t>(writeBank(nullptr, store)));
        writeBank(bank.data(), store);
        writeSeed(folder, name, bank);
    }
}

// Type 1 is odd, which the event target reads as a MIDI event. The frame is passed on unchecked,
// so seeds can use negative or late offsets.
ScriptEvent midi(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
    return ScriptEvent{1, frame, {status, data1, data2, 0}};
}

void writeEventSeeds(const fs::path& folder) {
    ScriptWriter phrase;
    // The offsets 0, 10, 5 are deliberately out of order within one list.
    phrase.events({midi(0, 0x90, 60, 100), midi(10, 0x90, 64, 90), midi(5, 0x90, 67, 80)});
    phrase.block(64, true);
    // Two events share frame 3, one of them a note-on with velocity 0, which MIDI treats as a
    // note-off. Frame 200 lies beyond the 128-frame block that follows.
    phrase.events({midi(3, 0x80, 60, 0), midi(3, 0x90, 64, 0), midi(200, 0x80, 67, 0)});
    phrase.block(128, false);
    phrase.block(1, true);
    writeSeed(folder, "phrase", phrase.bytes());

    // What a host sends on transport stop: all notes off on every channel, then stray note-offs.
    ScriptWriter stop;
    stop.events({midi(0, 0x90, 48, 127), midi(1, 0x91, 50, 127)});
    stop.block(33, true);
    std::vector<ScriptEvent> flood;
    // Three events on each of 16 channels make 48, well below 255, the count byte that stands for
    // a null list.
    for (uint8_t channel = 0; channel < 16; ++channel) {
        flood.push_back(midi(0, static_cast<uint8_t>(0xB0 | channel), 64, 0));
        flood.push_back(midi(0, static_cast<uint8_t>(0xB0 | channel), 123, 0));
        flood.push_back(midi(2, static_cast<uint8_t>(0x80 | channel), 48, 0));
    }
    stop.events(flood);
    // The longest block a script can ask for; the target takes the length modulo 8193, so 8193
    // would become 0.
    stop.block(8192, true);
    writeSeed(folder, "transport-stop", stop.bytes());

    // Events queued before an empty block, at and past the block's end, of another type, and no list.
    ScriptWriter edges;
    edges.events({midi(40, 0x90, 72, 64), midi(-5, 0x90, 73, 64), ScriptEvent{0, 2, {0xF0, 1, 2, 3}}});
    edges.block(0, true);
    // For the 16-frame block below, 17 is past the end, 16 is the first frame outside it, and
    // 0x7FFFFFFF is the largest offset, where adding to it would overflow.
    edges.events({midi(17, 0x90, 74, 64), midi(16, 0x80, 72, 0), midi(0x7FFFFFFF, 0xE0, 0, 127)});
    edges.block(16, false);
    // Writes a count of 0, which the target turns into a list without entries.
    edges.events({});
    edges.block(7, true);
    writeSeed(folder, "edges", edges.bytes());

    ScriptWriter settings;
    settings.events({midi(0, 0x90, 60, 100), midi(0, 0xC0, 5, 0)});
    // The target folds positive rates into its own range, so this one arrives as 22050 + 22050 =
    // 44100. The -1 further down is passed on as it is.
    settings.sampleRate(22050.0f);
    settings.block(511, true);
    settings.parameter(param::kVolume, 1.0f);
    settings.parameter(param::kAmpModulatorDepth, 0.5f);
    settings.parameter(kParamCount, 0.5f);
    settings.program(130);
    settings.sampleRate(192000.0f);
    settings.sampleRate(-1.0f);
    settings.block(1023, true);
    writeSeed(folder, "settings", settings.bytes());
}

void writeText(const fs::path& folder, const std::string& name, const std::string& text) {
    writeSeed(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
}

void writePatchTextSeeds(const fs::path& folder) {
    const ProgramStore store = variedStore();
    std::string some;
    for (int32_t n = 0; n < 4; ++n) some += programText(store, n * 37) + "\n";
    writeText(folder, "four-programs", some);
    writeText(folder, "one-program", programText(store, 5));
    writeText(folder, "edges",
              "\xEF\xBB\xBF# a comment\nprogram 3 \"Lead \\\"1\\\" \\x7F\"\nFilter Mode = Low\r\n"
              "Filter Frequency = 00329.63 Hz\nMixer Noise = step 12\nOscillator A Waveform = byte 200\n\n"
              "program 4 \"\"\nFilter Frequency = 440 Hz\nVolume = 0.00 dB\nprogram 130 \"x\"\n");
}

// A chunk of a Standard MIDI File: its tag, its length and its bytes.
void putChunk(std::vector<uint8_t>& file, const char* tag, const std::vector<uint8_t>& body) {
    file.insert(file.end(), tag, tag + 4);
    const auto size = static_cast<uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<uint8_t>(size >> shift));
    file.insert(file.end(), body.begin(), body.end());
}

std::vector<uint8_t> midiFile(uint16_t format, uint16_t division, const std::vector<std::vector<uint8_t>>& tracks) {
    std::vector<uint8_t> file;
    const auto count = static_cast<uint16_t>(tracks.size());
    putChunk(file, "MThd",
             {0, static_cast<uint8_t>(format), static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count),
              static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)});
    for (const std::vector<uint8_t>& track : tracks) putChunk(file, "MTrk", track);
    return file;
}

void writeMidiFileSeeds(const fs::path& folder) {
    // Tempo, a note with running status, a pitch bend, a program change, system exclusive and a text event.
    const std::vector<uint8_t> phrase = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C,
                                         0x00, 0x00, 0xE0, 0x00, 0x40, 0x10, 0xC0, 0x05, 0x00, 0xF0, 0x03, 0x7E, 0x7F,
                                         0xF7, 0x00, 0xFF, 0x01, 0x02, 0x68, 0x69, 0x83, 0x60, 0xFF, 0x2F, 0x00};
    writeSeed(folder, "format-0", midiFile(0, 96, {phrase}));
    const std::vector<uint8_t> tempoTrack = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x81, 0x00, 0xFF,
                                             0x51, 0x03, 0x03, 0xD0, 0x90, 0x00, 0xFF, 0x2F, 0x00};
    writeSeed(folder, "format-1", midiFile(1, 480, {tempoTrack, phrase}));
    writeSeed(folder, "smpte", midiFile(0, 0xE728, {phrase}));
}

// The state fuzzer's first byte picks the key (0 session, 1 program) and the type (bit 2 clear: chunk).
void writeLv2StateSeeds(const fs::path& folder) {
    SessionState state;
    copyPrograms(variedStore(), state.programs);
    state.currentProgram = 9;
    for (int i = 0; i < kGlobalParamCount; ++i)
        state.globals[i] = static_cast<uint8_t>(parameterDefault(kProgramParamCount + i));
    std::vector<uint8_t> session(1 + writeSessionState(nullptr, state), 0);
    writeSessionState(session.data() + 1, state);
    writeSeed(folder, "session", session);
    std::vector<uint8_t> program = instrumentChunk(variedStore(), 5);
    program.insert(program.begin(), 1);
    writeSeed(folder, "program", program);
}

// Two blocks: controls, then events of [kind, frame, size when kind has bit 4, body].
void writeLv2RunSeeds(const fs::path& folder) {
    writeSeed(folder, "notes", {128,  2,    37,   200,  72, 130, 0, 0,  0x80, 4,  // frames, two controls
                                3,    0,    0,    0x90, 60, 100, 3, 10, 0x90, 64, 90,   3,   40,
                                0xE0, 0x7F, 0x7F, 255,  0,  1,   0, 19, 10,   2,  0xC0, 0x05});
}

// A session as the plug-in's notify port sends it, then the store changed and sent back whole.
void writeLv2EditorControllerSeeds(const fs::path& folder) {
    SessionState state;
    copyPrograms(variedStore(), state.programs);
    std::vector<uint8_t> session(writeSessionState(nullptr, state));
    writeSessionState(session.data(), state);
    std::vector<uint8_t> seed = {0, 0, static_cast<uint8_t>(session.size() / 64),
                                 static_cast<uint8_t>(session.size() % 64)};
    seed.insert(seed.end(), session.begin(), session.end());
    seed.insert(seed.end(), {5, 3, 9, 37, 200, 1, 80, 128, 0, 0, 0x3F, 2, 20, 0, 4, 37, 3, 130, 7, 0});
    writeSeed(folder, "session-then-edits", seed);
}

// The VST3 and CLAP state fuzzers' input: a byte whose low three bits count the read pattern's bytes,
// the pattern, then the state.
std::vector<uint8_t> streamInput(const std::vector<uint8_t>& pattern, const std::vector<uint8_t>& state) {
    std::vector<uint8_t> input = {static_cast<uint8_t>(pattern.size())};
    input.insert(input.end(), pattern.begin(), pattern.end());
    input.insert(input.end(), state.begin(), state.end());
    return input;
}

// States as the fronts save them: a fresh plug-in's default bank, and a session of varied programs;
// then the latter cut short, and handed out in short reads, ended early or failing.
void writeFrontStateSeeds(const fs::path& folder) {
    PluginInstance fresh("", PluginInstance::ProgramFollows::kPlayingProgram);
    writeSeed(folder, "default-bank", streamInput({}, fresh.saveState()));
    SessionState session;
    copyPrograms(variedStore(), session.programs);
    session.currentProgram = 9;
    for (int i = 0; i < kGlobalParamCount; ++i)
        session.globals[i] = static_cast<uint8_t>(parameterDefault(kProgramParamCount + i));
    std::vector<uint8_t> written(writeSessionState(nullptr, session));
    writeSessionState(written.data(), session);
    PluginInstance edited("", PluginInstance::ProgramFollows::kPlayingProgram);
    if (!edited.restoreState(written.data(), written.size())) std::abort();
    const std::vector<uint8_t> saved = edited.saveState();
    writeSeed(folder, "saved", streamInput({}, saved));
    writeSeed(folder, "truncated-half", streamInput({}, {saved.begin(), saved.begin() + saved.size() / 2}));
    writeSeed(folder, "truncated-last-byte", streamInput({}, {saved.begin(), saved.end() - 1}));
    writeSeed(folder, "short-reads", streamInput({1, 7, 0xB5}, saved));
    writeSeed(folder, "ends-early", streamInput({3, 0}, saved));
    writeSeed(folder, "read-fails", streamInput({9, 0xFF}, saved));
    writeSeed(folder, "count-overstated", streamInput({0xFE}, saved));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus <folder>\n");
        return 2;
    }
    const fs::path root(argv[1]);
    for (const char* target : {"instrument", "bank", "events", "patch_text", "midi_file", "lv2_state", "lv2_run",
                               "lv2_editor_controller", "vst3_state", "clap_state"})
        fs::create_directories(root / target);
    writeInstrumentSeeds(root / "instrument");
    writeBankSeeds(root / "bank");
    writeEventSeeds(root / "events");
    writePatchTextSeeds(root / "patch_text");
    writeMidiFileSeeds(root / "midi_file");
    writeLv2StateSeeds(root / "lv2_state");
    writeLv2RunSeeds(root / "lv2_run");
    writeLv2EditorControllerSeeds(root / "lv2_editor_controller");
    writeFrontStateSeeds(root / "vst3_state");
    writeFrontStateSeeds(root / "clap_state");
    return 0;
}
