#pragma once

#include <string>
#include <vector>

// A command line after the command name: positional words and "--name value" or "--flag" options.
class Arguments {
public:
    Arguments(int argc, char** argv, const std::vector<std::string>& flags);

    const std::vector<std::string>& positional() const { return words; }
    bool has(const std::string& name) const;
    std::string text(const std::string& name, const std::string& fallback) const;
    double number(const std::string& name, double fallback) const;
    // The option names that were given but are unknown to the caller; empty when all are known.
    std::string unknown(const std::vector<std::string>& known) const;
    // True when an option that needs a value came last without one.
    bool incomplete() const { return missingValue; }

private:
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> options;
    bool missingValue = false;
};
