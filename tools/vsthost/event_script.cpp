#include "event_script.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "file_bytes.h"

namespace {

bool parseInteger(const std::string& word, long long& value) {
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 0);
    return !word.empty() && *end == 0;
}

bool parseLine(const std::string& line, ScriptEvent& event) {
    std::istringstream words(line);
    std::string frame, first, second, third, extra;
    words >> frame >> first >> second >> third >> extra;
    long long number = 0;
    if (!parseInteger(frame, number) || number < 0 || !extra.empty()) return false;
    event.frame = number;
    if (first == "program") {
        event.kind = ScriptEvent::Kind::program;
        if (!parseInteger(second, number) || !third.empty()) return false;
        event.index = static_cast<int32_t>(number);
        return true;
    }
    if (first == "param") {
        event.kind = ScriptEvent::Kind::parameter;
        char* end = nullptr;
        event.value = std::strtof(third.c_str(), &end);
        if (!parseInteger(second, number) || third.empty() || *end != 0) return false;
        event.index = static_cast<int32_t>(number);
        return true;
    }
    event.kind = ScriptEvent::Kind::midi;
    const std::string* bytes[] = {&first, &second, &third};
    for (int i = 0; i < 3; ++i) {
        if (!parseInteger(*bytes[i], number) || number < 0 || number > 255) return false;
        event.midi[i] = static_cast<uint8_t>(number);
    }
    return true;
}

}  // namespace

bool readEventScript(const std::string& path, std::vector<ScriptEvent>& events, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, bytes, error)) return false;
    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        ScriptEvent event{};
        event.line = number;
        if (!parseLine(line, event)) {
            error = path + ":" + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
        events.push_back(event);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}
