#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pitch.h"
#include "sample_checks.h"
#include "wav_reader.h"

namespace {

// The relative pitch error allowed by default: 0.2 %.
constexpr double kPitchTolerance = 0.002;
// Silent frames before a sound for it to count as an onset: more than a waveform's zero crossings hold.
constexpr double kOnsetGap = 256;

struct CommandLine {
    std::vector<std::string> words;
    std::map<std::string, std::string> options;

    double number(const std::string& name, double fallback) const {
        const auto found = options.find(name);
        return found == options.end() ? fallback : std::strtod(found->second.c_str(), nullptr);
    }
    FrameRange range() const {
        FrameRange range;
        range.from = static_cast<size_t>(number("from", 0));
        if (options.count("frames"))
            range.count = static_cast<size_t>(number("frames", 0));
        return range;
    }
};

struct Command {
    const char* name;
    size_t files;
    size_t numbers;
    bool (*run)(const std::vector<StereoWav>&, const CommandLine&);
    const char* usage;
};

bool pitch(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    const FrameRange range = line.range();
    const double expected = std::strtod(line.words[1].c_str(), nullptr);
    const double found = estimateFundamental(wavs[0].left, range.from, range.count, wavs[0].sampleRate);
    const double error = found / expected - 1;
    const double tolerance = line.number("tolerance", kPitchTolerance);
    std::printf("fundamental %.4f Hz, expected %.4f Hz, off by %+.4f %%\n", found, expected, 100 * error);
    return std::fabs(error) <= tolerance;
}

bool silent(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    return checkSilent(wavs[0], line.range(), false);
}

bool sounds(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    return checkSilent(wavs[0], line.range(), true);
}

bool same(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    return checkSame(wavs[0], wavs[1], line.range());
}

bool added(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    return checkAdded(wavs[0], wavs[1], std::strtof(line.words[2].c_str(), nullptr));
}

bool onsets(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    std::vector<size_t> expected;
    const std::string& text = line.words[1];
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(',', start), text.size());
        expected.push_back(std::strtoull(text.substr(start, end - start).c_str(), nullptr, 10));
        start = end + 1;
    }
    return checkOnsets(wavs[0], static_cast<size_t>(line.number("gap", kOnsetGap)), expected);
}

bool close(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    return checkClose(wavs[0], wavs[1], std::strtod(line.words[2].c_str(), nullptr));
}

constexpr Command kCommands[] = {
    {"pitch", 1, 1, pitch, "pitch WAV HZ [--from F] [--frames N] [--tolerance RATIO]"},
    {"silent", 1, 0, silent, "silent WAV [--from F] [--frames N]"},
    {"sounds", 1, 0, sounds, "sounds WAV [--from F] [--frames N]"},
    {"same", 2, 0, same, "same A B [--from F] [--frames N]"},
    {"added", 2, 1, added, "added SUM ALONE OFFSET"},
    {"close", 2, 1, close, "close A B LIMIT_DB"},
    {"onsets", 1, 1, onsets, "onsets WAV FRAME,FRAME,... [--gap N]"},
};

int usage() {
    std::fprintf(stderr, "usage:\n");
    for (const Command& command : kCommands)
        std::fprintf(stderr, "  wavcheck %s\n", command.usage);
    return 2;
}

bool parse(int argc, char** argv, CommandLine& line) {
    for (int i = 2; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            line.words.push_back(argv[i]);
            continue;
        }
        if (i + 1 == argc)
            return false;
        line.options[argv[i] + 2] = argv[i + 1];
        ++i;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0)
            continue;
        CommandLine line;
        if (!parse(argc, argv, line) || line.words.size() != command.files + command.numbers)
            return usage();
        std::vector<StereoWav> wavs(command.files);
        for (size_t i = 0; i < command.files; ++i) {
            std::string error;
            if (!readStereoWav(line.words[i], wavs[i], error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 2;
            }
        }
        return command.run(wavs, line) ? 0 : 1;
    }
    return usage();
}
