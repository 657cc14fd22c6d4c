/*
 * Sorts the words of a command line into positional words and name-value options, both in the
 * order given, and answers lookups from those two lists.
 */
#include "arguments.h"

#include <algorithm>
#include <cstdlib>

Arguments::Arguments(int argc, char** argv, const std::vector<std::string>& flags) {
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            words.push_back(word);
            continue;
        }
        const std::string name = word.substr(2);
        // Only names listed in flags stand alone. Any other option takes the next word whatever it
        // looks like, so a value may begin with a dash.
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            options.emplace_back(name, "");
        } else if (i + 1 < argc) {
            options.emplace_back(name, argv[++i]);
        } else {
            missingValue = true;
        }
    }
}

bool Arguments::has(const std::string& name) const {
    return std::any_of(options.begin(), options.end(), [&](const auto& option) { return option.first == name; });
}

// Searches from the end, so the last of several options with the same name wins.
std::string Arguments::text(const std::string& name, const std::string& fallback) const {
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == name) return it->second;
    return fallback;
}

// Text that is not a number gives 0, not the fallback, so callers must check the range.
double Arguments::number(const std::string& name, double fallback) const {
    const std::string value = text(name, "");
    return value.empty() ? fallback : std::strtod(value.c_str(), nullptr);
}

std::string Arguments::unknown(const std::vector<std::string>& known) const {
    for (const auto& option : options)
        if (std::find(known.begin(), known.end(), option.first) == known.end()) return option.first;
    return "";
}
