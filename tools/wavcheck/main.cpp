#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "loudness.h"
#include "measures.h"
#include "pitch.h"
#include "sample_checks.h"
#include "sound_likeness.h"
#include "wav_reader.h"

namespace {

// The relative pitch error allowed by default: 0.2 %.
constexpr double kPitchTolerance = 0.002;
// Silent frames before a sound for it to count as an onset: more than a waveform's zero crossings hold.
constexpr double kOnsetGap = 256;
// The closest pairs a similarity check lists.
constexpr size_t kListedPairs = 5;
// The level's course is followed in windows of 10 ms unless told, the spectrum's in windows of about 43 ms.
constexpr double kEnvelopeWindowMilliseconds = 10;
constexpr size_t kCentroidWindow = 2048;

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
        if (options.count("frames")) range.count = static_cast<size_t>(number("frames", 0));
        return range;
    }
};

// A command takes its files first and then its numbers, or (with files 0) its numbers first and then
// any number of files.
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

double number(const CommandLine& line, size_t word) { return std::strtod(line.words[word].c_str(), nullptr); }

std::vector<float> mixed(const StereoWav& wav) {
    std::vector<float> mono(wav.left.size());
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (wav.left[i] + wav.right[i]);
    return mono;
}

bool level(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    const FrameRange range = line.range();
    const LevelFigures figures = measureLevel(wavs[0].left, wavs[0].right, range.from, range.count);
    std::printf("rms %.2f dBFS, peak %.2f dBFS\n", figures.rmsDb, figures.peakDb);
    return figures.rmsDb > number(line, 1) && figures.peakDb <= number(line, 2);
}

double milliseconds(size_t frames, const StereoWav& wav) {
    return 1000.0 * static_cast<double>(frames) / wav.sampleRate;
}

EnvelopeFigures envelope(const StereoWav& wav, const CommandLine& line) {
    const FrameRange range = line.range();
    const auto window = static_cast<size_t>(line.number("window", kEnvelopeWindowMilliseconds) / 1000 * wav.sampleRate);
    const EnvelopeFigures figures = measureEnvelope(wav.left, wav.right, range.from, range.count, window);
    const double span = milliseconds(window, wav);
    std::printf("loudest %.0f ms at %.0f ms (%.2f dBFS), ", span, milliseconds(figures.loudestAt, wav),
                figures.loudestDb);
    if (figures.lastSilent) std::printf("last %.0f ms silent\n", span);
    else std::printf("last %.0f ms %.2f dB below it\n", span, figures.lastBelowDb);
    return figures;
}

bool rises(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    return milliseconds(envelope(wavs[0], line).loudestAt, wavs[0]) >= number(line, 1);
}

bool strikes(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    return milliseconds(envelope(wavs[0], line).loudestAt, wavs[0]) < number(line, 1);
}

bool falls(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    return envelope(wavs[0], line).lastBelowDb >= number(line, 1);
}

bool sustains(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    return envelope(wavs[0], line).lastBelowDb <= number(line, 1);
}

bool lowShare(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    const FrameRange range = line.range();
    const double share = energyShareBelow(mixed(wavs[0]), range.from, range.count, wavs[0].sampleRate, number(line, 1));
    std::printf("%.1f %% of the energy below %g Hz\n", 100 * share, number(line, 1));
    return 100 * share >= number(line, 2);
}

bool moves(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    const FrameRange range = line.range();
    const double span = centroidSpan(mixed(wavs[0]), range.from, range.count, wavs[0].sampleRate, kCentroidWindow);
    std::printf("spectral centroid spans a factor of %.2f\n", span);
    return span >= number(line, 1);
}

// The words of a command that takes any number of files: its numbers, then the files' paths.
std::vector<std::string> fileWords(const CommandLine& line, size_t numbers) {
    return {line.words.begin() + static_cast<std::ptrdiff_t>(numbers), line.words.end()};
}

bool loudness(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    const std::vector<std::string> paths = fileWords(line, 0);
    for (size_t i = 0; i < wavs.size(); ++i) {
        const double figure = integratedLoudness(wavs[i].left, wavs[i].right, wavs[i].sampleRate);
        std::printf("%s %.2f LUFS\n", paths[i].c_str(), figure);
    }
    return true;
}

bool similar(const std::vector<StereoWav>& wavs, const CommandLine& line) {
    const std::vector<std::string> paths = fileWords(line, 1);
    std::vector<std::vector<double>> spectrograms;
    for (const StereoWav& wav : wavs) spectrograms.push_back(logSpectrogram(mixed(wav), wav.sampleRate));
    struct Pair {
        double correlation;
        size_t a, b;
    };
    std::vector<Pair> pairs;
    for (size_t a = 0; a < wavs.size(); ++a)
        for (size_t b = a + 1; b < wavs.size(); ++b)
            pairs.push_back({spectrogramCorrelation(spectrograms[a], spectrograms[b]), a, b});
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.correlation > y.correlation; });
    const double limit = number(line, 0);
    size_t above = 0;
    for (const Pair& pair : pairs) above += pair.correlation > limit;
    for (size_t i = 0; i < pairs.size() && (i < kListedPairs || i < above); ++i)
        std::printf("%.4f %s %s\n", pairs[i].correlation, paths[pairs[i].a].c_str(), paths[pairs[i].b].c_str());
    std::printf("%zu of %zu pairs above %g\n", above, pairs.size(), limit);
    return above == 0;
}

constexpr Command kCommands[] = {
    {"pitch", 1, 1, pitch, "pitch WAV HZ [--from F] [--frames N] [--tolerance RATIO]"},
    {"silent", 1, 0, silent, "silent WAV [--from F] [--frames N]"},
    {"sounds", 1, 0, sounds, "sounds WAV [--from F] [--frames N]"},
    {"same", 2, 0, same, "same A B [--from F] [--frames N]"},
    {"added", 2, 1, added, "added SUM ALONE OFFSET"},
    {"close", 2, 1, close, "close A B LIMIT_DB"},
    {"onsets", 1, 1, onsets, "onsets WAV FRAME,FRAME,... [--gap N]"},
    {"level", 1, 2, level, "level WAV MIN_RMS_DB MAX_PEAK_DB [--from F] [--frames N]"},
    {"rises", 1, 1, rises, "rises WAV MS [--window MS] [--from F] [--frames N]   (loudest window no sooner than MS)"},
    {"strikes", 1, 1, strikes,
     "strikes WAV MS [--window MS] [--from F] [--frames N]   (loudest window sooner than MS)"},
    {"falls", 1, 1, falls,
     "falls WAV DB [--window MS] [--from F] [--frames N]   (last window at least DB below the loudest)"},
    {"sustains", 1, 1, sustains,
     "sustains WAV DB [--window MS] [--from F] [--frames N]   (last window within DB of the loudest)"},
    {"lowshare", 1, 2, lowShare, "lowshare WAV HZ MIN_PERCENT [--from F] [--frames N]"},
    {"loudness", 0, 0, loudness, "loudness WAV...   (integrated loudness of each file, LUFS)"},
    {"similar", 0, 1, similar,
     "similar LIMIT WAV...   (closest pairs by log-spectrogram correlation; fails when one is above LIMIT)"},
    {"moves", 1, 1, moves, "moves WAV MIN_RATIO [--from F] [--frames N]   (spectral centroid's largest / smallest)"},
};

int usage() {
    std::fprintf(stderr, "usage:\n");
    for (const Command& command : kCommands) std::fprintf(stderr, "  wavcheck %s\n", command.usage);
    return 2;
}

bool parse(int argc, char** argv, CommandLine& line) {
    for (int i = 2; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            line.words.push_back(argv[i]);
            continue;
        }
        if (i + 1 == argc) return false;
        line.options[argv[i] + 2] = argv[i + 1];
        ++i;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0) continue;
        CommandLine line;
        if (!parse(argc, argv, line)) return usage();
        const bool fileList = command.files == 0;
        if (fileList ? line.words.size() <= command.numbers : line.words.size() != command.files + command.numbers)
            return usage();
        const size_t firstFile = fileList ? command.numbers : 0;
        std::vector<StereoWav> wavs(fileList ? line.words.size() - command.numbers : command.files);
        for (size_t i = 0; i < wavs.size(); ++i) {
            std::string error;
            if (!readStereoWav(line.words[firstFile + i], wavs[i], error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 2;
            }
        }
        return command.run(wavs, line) ? 0 : 1;
    }
    return usage();
}
