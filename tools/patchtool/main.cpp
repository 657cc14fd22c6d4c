// brelvox-patch dump FILE [-o TEXT] | build TEXT -o FILE: converts instrument (.mkzi) and bank (.mkzb)
// files to patch text and back, through the plug-in's own readers and writers.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "patch/bank_file.h"
#include "patch/instrument_file.h"
#include "patch/patch_file.h"
#include "patch/patch_text.h"
#include "patch/program_store.h"
#include "platform/file.h"
#include "platform/file_replace.h"

namespace {

constexpr int kRefused = 1;
constexpr int kUsage = 2;

enum class FileKind { instrument, bank, other };

FileKind kindOf(std::string_view path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (extension == ".mkzi") return FileKind::instrument;
    if (extension == ".mkzb") return FileKind::bank;
    return FileKind::other;
}

// The load commands' status codes as the plug-in defines them.
std::string statusWords(int32_t status, bool isBank) {
    if (isBank && status >= kFaultInFile) {
        return "the chunk for program " + std::to_string(status & ~kFaultInFile) + " was rejected";
    }
    switch (status) {
    case kCannotOpen: return "the file cannot be opened or is empty";
    case kNoMemory: return "no memory for the file's bytes";
    case kNotBank: return "the file does not begin with \"MKZb\"";
    case kBankBadVersion: return "the bank's version is not 1";
    case kFaultInFile | kInstrumentNoData: return "the file holds no data";
    case kFaultInFile | kInstrumentNotInstrument:
        return "the file does not begin with \"MKZi\" or ends inside its chunk";
    case kFaultInFile | kInstrumentBadVersion: return "the file's version is not 3 to 7";
    default: break;
    }
    return "an unknown status";
}

void refuseRead(const char* path, int32_t status, bool isBank) {
    std::fprintf(stderr, "%s: cannot read: #%04X %s\n", path, static_cast<unsigned>(status),
                 statusWords(status, isBank).c_str());
}

// The file is replaced whole or not at all.
bool writeReplacing(const char* path, const uint8_t* bytes, uint32_t size) {
    const std::string reason = replaceFile(path, {bytesOf(bytes, size)});
    if (reason.empty()) return true;
    std::fprintf(stderr, "%s: cannot write: %s\n", path, reason.c_str());
    return false;
}

// Writing over the file being read would lose it when anything goes wrong.
bool namesTheInput(const char* input, const char* output) {
    std::error_code error;
    if (std::string_view(input) == "-" || !std::filesystem::exists(output, error)) return false;
    if (!std::filesystem::equivalent(input, output, error)) return false;
    std::fprintf(stderr, "%s: the output names the input %s\n", output, input);
    return true;
}

bool writeStandardOutput(const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!written) std::fprintf(stderr, "cannot write the standard output: %s\n", std::strerror(errno));
    return written;
}

// The whole file as the plug-in's instrument or bank load sees it; program 0 holds an instrument.
int32_t readPatch(const char* path, bool& isBank, ProgramStore& store) {
    FileBytes bytes;
    const int32_t read = readPatchFile(path, bytes);
    if (read != 0) return read;
    const FileKind kind = kindOf(path);
    const std::string_view start(reinterpret_cast<const char*>(bytes.data.get()), bytes.size < 4 ? bytes.size : 4);
    isBank = kind == FileKind::bank || (kind == FileKind::other && start == "MKZb");
    // Names read back as the file holds them, so that text and file convert both ways byte for byte.
    if (isBank) return loadBankFromMemory(bytes.data.get(), bytes.size, store, EmptyName::kept);
    const int32_t status = readInstrument(bytes.data.get(), bytes.size, store, 0, EmptyName::kept);
    return status == 0 ? 0 : kFaultInFile | status;
}

int dump(const char* path, const char* output) {
    if (output != nullptr && namesTheInput(path, output)) return kUsage;
    auto store = std::make_unique<ProgramStore>();
    bool isBank = false;
    const int32_t status = readPatch(path, isBank, *store);
    if (status != 0) {
        refuseRead(path, status, isBank);
        return kRefused;
    }
    std::string text;
    const int count = isBank ? kProgramCount : 1;
    for (int n = 0; n < count; ++n) text += (n == 0 ? "" : "\n") + programText(*store, n);
    if (output == nullptr) return writeStandardOutput(text) ? 0 : kRefused;
    return writeReplacing(output, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()))
               ? 0
               : kRefused;
}

bool readStandardInput(std::string& text) {
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) text.append(buffer, got);
    return std::ferror(stdin) == 0;
}

// "-" names the standard input.
bool readText(const char* path, std::string& text) {
    if (std::string_view(path) == "-") return readStandardInput(text);
    FileBytes bytes;
    const FileRead read = readWholeFile(path, bytes);
    if (read == FileRead::done) text.assign(reinterpret_cast<const char*>(bytes.data.get()), bytes.size);
    // An empty text is a bank of built-in programs.
    return read == FileRead::done || (read == FileRead::cannotOpen && std::filesystem::is_regular_file(path));
}

// An instrument file holds exactly one program; its number in the text does not matter.
int singleProgram(const PatchTextResult& parsed, const char* textPath) {
    int found = -1;
    for (int n = 0; n < kProgramCount; ++n) {
        if (!parsed.given[static_cast<size_t>(n)]) continue;
        if (found < 0 || parsed.firstLine[n] < parsed.firstLine[found]) found = n;
    }
    if (found < 0) {
        std::fprintf(stderr, "%s: no program; an instrument file holds exactly one\n", textPath);
        return -1;
    }
    for (int n = 0; n < kProgramCount; ++n) {
        if (n == found || !parsed.given[static_cast<size_t>(n)]) continue;
        std::fprintf(stderr, "%s:%u: a second program; an instrument file holds exactly one\n", textPath,
                     parsed.firstLine[n]);
        return -1;
    }
    return found;
}

int build(const char* textPath, const char* output) {
    const FileKind kind = kindOf(output);
    if (kind == FileKind::other) {
        std::fprintf(stderr, "%s: the output must end in .mkzi or .mkzb\n", output);
        return kUsage;
    }
    if (namesTheInput(textPath, output)) return kUsage;
    std::string text;
    if (!readText(textPath, text)) {
        std::fprintf(stderr, "%s: cannot read: %s\n", textPath, errno != 0 ? std::strerror(errno) : "empty");
        return kRefused;
    }
    auto store = std::make_unique<ProgramStore>();
    const std::string_view label = std::string_view(textPath) == "-" ? "stdin" : textPath;
    const PatchTextResult parsed = parsePatchText(text, label, *store);
    for (const std::string& error : parsed.errors) std::fprintf(stderr, "%s\n", error.c_str());
    if (!parsed.errors.empty()) return kRefused;
    std::unique_ptr<uint8_t[]> bytes;
    int32_t size = 0;
    if (kind == FileKind::instrument) {
        const int n = singleProgram(parsed, std::string(label).c_str());
        if (n < 0) return kRefused;
        size = writeInstrument(nullptr, *store, n);
        bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
        writeInstrument(bytes.get(), *store, n);
    } else {
        size = writeBank(nullptr, *store);
        bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
        writeBank(bytes.get(), *store);
    }
    return writeReplacing(output, bytes.get(), static_cast<uint32_t>(size)) ? 0 : kRefused;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: brelvox-patch dump FILE [-o TEXT]\n"
        "       brelvox-patch build TEXT -o FILE   (FILE ending in .mkzi or .mkzb; TEXT - is the standard input)\n");
    return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view verb = argc > 1 ? argv[1] : "";
    const bool hasOutput = argc == 5 && std::string_view(argv[3]) == "-o";
    if (verb == "dump" && (argc == 3 || hasOutput)) return dump(argv[2], hasOutput ? argv[4] : nullptr);
    if (verb == "build" && hasOutput) return build(argv[2], argv[4]);
    return usage();
}
