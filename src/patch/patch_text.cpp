#include "patch/patch_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "patch/parameter_table.h"
#include "patch/program_store.h"
#include "util/text_format.h"

namespace {

constexpr int kAmbiguous = -1;
constexpr int kMaxByte = 255;
// Room for the longest display or host name text.
constexpr int kTextCapacity = 128;

// What hosts see of one per-program parameter: its name and the display text of every step.
struct ParameterWords {
    std::string hostName;
    int steps = 0;
    std::vector<std::string> displays;
    // Display text to step, or kAmbiguous when several steps show the same text.
    std::map<std::string, int, std::less<>> stepOfDisplay;
};

struct Vocabulary {
    ParameterWords parameters[kProgramParamCount];
    std::map<std::string, int, std::less<>> indexOfName;
    std::set<std::string, std::less<>> globalNames;
};

// Asks the plug-in's own display functions, so that the text can only ever hold what hosts show.
Vocabulary buildVocabulary() {
    Vocabulary words;
    auto scratch = std::make_unique<ProgramStore>();
    char text[kTextCapacity];
    for (int index = 0; index < kProgramParamCount; ++index) {
        ParameterWords& parameter = words.parameters[index];
        hostParameterName(text, index);
        parameter.hostName = text;
        parameter.steps = parameterSteps(index);
        for (int step = 0; step < parameter.steps; ++step) {
            scratch->program(0).value(index) = static_cast<uint8_t>(step);
            text[0] = '\0';
            parameterText(nullptr, text, index, *scratch, 0, nullptr);
            parameter.displays.emplace_back(text);
            const auto [place, fresh] = parameter.stepOfDisplay.emplace(text, step);
            if (!fresh) place->second = kAmbiguous;
        }
        words.indexOfName.emplace(parameter.hostName, index);
    }
    for (int index = kProgramParamCount; index < kParamCount; ++index) {
        hostParameterName(text, index);
        words.globalNames.emplace(text);
    }
    return words;
}

const Vocabulary& vocabulary() {
    static const Vocabulary words = buildVocabulary();
    return words;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Takes a leading keyword followed by blanks, as in "step 12".
bool takeKeyword(std::string_view& text, std::string_view keyword) {
    if (!text.starts_with(keyword) || text.size() == keyword.size() || !isBlank(text[keyword.size()])) return false;
    text = trimmed(text.substr(keyword.size()));
    return true;
}

// A decimal number and nothing else; large numbers saturate, which keeps them out of every range.
bool readNumber(std::string_view text, long& number) {
    if (text.empty()) return false;
    number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number < 100000 ? number * 10 + (c - '0') : number;
    }
    return true;
}

// Text from the file as an error shows it: cut to a short prefix, so that a huge line never floods the
// messages.
std::string excerpt(std::string_view text) {
    constexpr size_t kShownBytes = 40;
    if (text.size() <= kShownBytes) return std::string(text);
    return std::string(text.substr(0, kShownBytes)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string quoted(std::string_view text) { return "\"" + excerpt(text) + "\""; }

// The value text that reads back as value: the display text where it names that step alone.
std::string valueText(const ParameterWords& parameter, int value) {
    if (value >= parameter.steps) return "byte " + std::to_string(value);
    const std::string& display = parameter.displays[static_cast<size_t>(value)];
    const auto found = parameter.stepOfDisplay.find(trimmed(display));
    if (!display.empty() && found != parameter.stepOfDisplay.end() && found->second == value) return display;
    return "step " + std::to_string(value);
}

std::string escapedName(const char* name) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char* c = name; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\') {
            text += '\\';
            text += *c;
        } else if (byte < 0x20 || byte > 0x7E) {
            text += "\\x";
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 15];
        } else {
            text += *c;
        }
    }
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The leading number of a text, as in "00439.99 Hz" or "-050.0%"; false when it has none.
bool leadingNumber(std::string_view text, double& number) {
    const std::string copy(trimmed(text).substr(0, 64));
    char* end = nullptr;
    number = std::strtod(copy.c_str(), &end);
    return end != copy.c_str() && std::isfinite(number);
}

size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The value texts closest to a text that is none of them: for a number, the steps on either side of it;
// otherwise the two texts that differ from it least.
std::string nearestTexts(const ParameterWords& parameter, std::string_view value) {
    std::vector<int> picks;
    double wanted = 0;
    if (leadingNumber(value, wanted)) {
        int below = -1, above = -1;
        double belowNumber = 0, aboveNumber = 0;
        for (int step = 0; step < parameter.steps; ++step) {
            double number = 0;
            if (!leadingNumber(parameter.displays[static_cast<size_t>(step)], number)) continue;
            if (number <= wanted && (below < 0 || number > belowNumber)) below = step, belowNumber = number;
            if (number >= wanted && (above < 0 || number < aboveNumber)) above = step, aboveNumber = number;
        }
        for (const int step : {below, above})
            if (step >= 0 && std::find(picks.begin(), picks.end(), step) == picks.end()) picks.push_back(step);
    }
    if (picks.empty()) {
        const std::string_view cut = value.substr(0, 64);
        std::vector<std::pair<size_t, int>> distances;
        for (int step = 0; step < parameter.steps; ++step)
            distances.emplace_back(editDistance(cut, parameter.displays[static_cast<size_t>(step)]), step);
        std::stable_sort(distances.begin(), distances.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < distances.size() && i < 2; ++i) picks.push_back(distances[i].second);
    }
    std::string text;
    for (size_t i = 0; i < picks.size(); ++i) text += (i == 0 ? "" : " or ") + quoted(valueText(parameter, picks[i]));
    return text;
}

class PatchTextParser {
public:
    PatchTextParser(std::string_view name, ProgramStore& programs) : fileName(name), store(programs) {}

    void parseLine(std::string_view line, uint32_t lineNumber) {
        currentLine = lineNumber;
        line = trimmed(line);
        if (line.empty() || line.front() == '#') return;
        // A NUL would end a name early, where the escape \x00 is refused.
        if (line.find('\0') != std::string_view::npos) {
            fail("the line holds a NUL byte");
            if (line.starts_with("program")) {
                inBlock = true;
                currentProgram = -1;
            }
            return;
        }
        std::string_view rest = line;
        if (takeKeyword(rest, "program")) parseProgramLine(rest);
        else parseParameterLine(line);
    }

    PatchTextResult& result() { return outcome; }

private:
    void fail(const std::string& what) {
        outcome.errors.push_back(std::string(fileName) + ":" + std::to_string(currentLine) + ": " + what);
    }

    // program N "NAME"
    void parseProgramLine(std::string_view rest) {
        inBlock = true;
        currentProgram = -1;
        const size_t quote = rest.find('"');
        long number = 0;
        if (quote == std::string_view::npos || !readNumber(trimmed(rest.substr(0, quote)), number)) {
            fail("expected program N \"NAME\"");
            return;
        }
        std::string name;
        if (!readName(rest.substr(quote + 1), name)) return;
        if (number >= kProgramCount) {
            fail("program " + excerpt(trimmed(rest.substr(0, quote))) + " out of range 0 to " +
                 std::to_string(kProgramCount - 1));
            return;
        }
        const int n = static_cast<int>(number);
        if (outcome.given[static_cast<size_t>(n)]) {
            fail("program " + std::to_string(n) + " given twice (first on line " +
                 std::to_string(outcome.firstLine[n]) + ")");
            return;
        }
        outcome.given.set(static_cast<size_t>(n));
        outcome.firstLine[n] = currentLine;
        currentProgram = n;
        for (uint32_t& line : parameterLine) line = 0;
        store.initProgram(n);
        store.program(n).setName(name.c_str());
    }

    // The name's bytes up to its closing quote, which only blanks may follow.
    bool readName(std::string_view text, std::string& name) {
        size_t at = 0;
        for (; at < text.size() && text[at] != '"'; ++at) {
            if (text[at] != '\\') {
                name += text[at];
                continue;
            }
            if (at + 1 < text.size() && (text[at + 1] == '"' || text[at + 1] == '\\')) {
                name += text[++at];
            } else if (at + 3 < text.size() && text[at + 1] == 'x' && hexDigit(text[at + 2]) >= 0 &&
                       hexDigit(text[at + 3]) >= 0) {
                const int byte = hexDigit(text[at + 2]) * 16 + hexDigit(text[at + 3]);
                if (byte == 0) {
                    fail("a name cannot hold the byte \\x00");
                    return false;
                }
                name += static_cast<char>(byte);
                at += 3;
            } else {
                fail("unknown escape in the name: use \\\", \\\\ or \\xHH");
                return false;
            }
        }
        if (at == text.size()) {
            fail("the name has no closing quote");
            return false;
        }
        if (!trimmed(text.substr(at + 1)).empty()) {
            fail("unexpected text after the name: " + quoted(trimmed(text.substr(at + 1))));
            return false;
        }
        if (name.size() > kMaxNameLength) {
            fail("name longer than " + std::to_string(kMaxNameLength) + " bytes (" + std::to_string(name.size()) + ")");
            return false;
        }
        return true;
    }

    // HOST NAME = VALUE
    void parseParameterLine(std::string_view line) {
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            fail("expected program N \"NAME\" or NAME = VALUE");
            return;
        }
        const std::string_view name = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        const Vocabulary& words = vocabulary();
        const auto found = words.indexOfName.find(name);
        if (found == words.indexOfName.end()) {
            if (words.globalNames.contains(name)) {
                fail(quoted(name) + " is a global setting and belongs to no program");
            } else {
                fail("unknown parameter " + quoted(name));
            }
            return;
        }
        if (!inBlock) {
            fail("a parameter before the first program line");
            return;
        }
        const int index = found->second;
        const int step = readValue(words.parameters[index], value);
        if (step < 0 || currentProgram < 0) return;
        if (parameterLine[index] != 0) {
            fail(quoted(name) + " given twice in program " + std::to_string(currentProgram) + " (first on line " +
                 std::to_string(parameterLine[index]) + ")");
            return;
        }
        parameterLine[index] = currentLine;
        store.program(currentProgram).value(static_cast<uint32_t>(index)) = static_cast<uint8_t>(step);
    }

    // The step a value text stands for, or -1 after reporting why it stands for none.
    int readValue(const ParameterWords& parameter, std::string_view value) {
        std::string_view number = value;
        long step = 0;
        if (takeKeyword(number, "step") && readNumber(number, step)) {
            if (step < parameter.steps) return static_cast<int>(step);
            fail("step " + excerpt(number) + " out of range 0 to " + std::to_string(parameter.steps - 1) + " of " +
                 parameter.hostName);
            return -1;
        }
        number = value;
        if (takeKeyword(number, "byte") && readNumber(number, step)) {
            if (step <= kMaxByte) return static_cast<int>(step);
            fail("byte " + excerpt(number) + " out of range 0 to " + std::to_string(kMaxByte));
            return -1;
        }
        const auto found = parameter.stepOfDisplay.find(value);
        if (found == parameter.stepOfDisplay.end() || value.empty()) {
            fail(quoted(value) + " is not a display text of " + parameter.hostName + "; did you mean " +
                 nearestTexts(parameter, value) + "?");
            return -1;
        }
        if (found->second == kAmbiguous) {
            fail(quoted(value) + " is shown by several steps of " + parameter.hostName + "; give \"step N\"");
            return -1;
        }
        return found->second;
    }

    std::string_view fileName;
    ProgramStore& store;
    PatchTextResult outcome;
    uint32_t currentLine = 0;
    // Whether a program line came yet, and the program its block sets (-1 when that line was bad).
    bool inBlock = false;
    int currentProgram = -1;
    uint32_t parameterLine[kProgramParamCount] = {};
};

}  // namespace

std::string programText(const ProgramStore& store, int32_t n) {
    const Program& program = store.program(n);
    std::string text =
        "program " + std::to_string(n & (kProgramCount - 1)) + " \"" + escapedName(program.name()) + "\"\n";
    const Vocabulary& words = vocabulary();
    for (int index = 0; index < kProgramParamCount; ++index) {
        const int value = program.value(static_cast<uint32_t>(index));
        if (value == parameterDefault(index)) continue;
        const ParameterWords& parameter = words.parameters[index];
        text += parameter.hostName + " = " + valueText(parameter, value) + "\n";
    }
    return text;
}

PatchTextResult parsePatchText(std::string_view text, std::string_view fileName, ProgramStore& store) {
    PatchTextParser parser(fileName, store);
    // Editors on some systems begin UTF-8 text with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    uint32_t lineNumber = 1;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        parser.parseLine(text.substr(0, end), lineNumber++);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return std::move(parser.result());
}
