// Writes the descriptions of the LV2 bundle from the parameter table and a bank: manifest.ttl,
// brelvox.ttl (the plug-in and its ports) and presets.ttl (one preset per program).
// usage: lv2ttl BUNDLE_FOLDER BINARY_NAME [--ui UI_BINARY_NAME] [BANK.mkzb | PATCH_TEXT.txt]
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/lv2/uris.h"
#include "formats/lv2/port_layout.h"
#include "patch/bank_file.h"
#include "patch/instrument_file.h"
#include "patch/parameter_table.h"
#include "patch/patch_text.h"
#include "patch/program_store.h"
#include "platform/file_replace.h"
#include "util/product_identity.h"

namespace {

constexpr const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// A Turtle string literal; bytes outside printable ASCII are read as Latin-1.
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", c);
            out += escape;
        }
    }
    return out + "\"";
}

std::string base64(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t group = (static_cast<uint32_t>(bytes[i]) << 16) |
                               (i + 1 < bytes.size() ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) |
                               (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

std::string hostName(int index) {
    char name[128] = {};
    hostParameterName(name, index);
    return name;
}

// The host name in lower case with every run of other characters made one underscore.
std::string portSymbol(int index) {
    std::string symbol;
    for (char c : hostName(index)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) symbol += c;
        else if (c >= 'A' && c <= 'Z') symbol += static_cast<char>(c - 'A' + 'a');
        else if (!symbol.empty() && symbol.back() != '_') symbol += '_';
    }
    while (!symbol.empty() && symbol.back() == '_') symbol.pop_back();
    return symbol;
}

std::string displayText(int index, int step) {
    ProgramStore store;
    uint8_t globals[kGlobalParamCount] = {};
    if (index < kProgramParamCount) store.program(0).value(static_cast<uint32_t>(index)) = static_cast<uint8_t>(step);
    else globals[index - kProgramParamCount] = static_cast<uint8_t>(step);
    char text[128] = {};
    parameterText(nullptr, text, index, store, 0, globals);
    return text;
}

// The program number leads, so that hosts listing presets by label list them in bank order.
std::string presetLabel(const ProgramStore& store, int program) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d ", program);
    return literal(std::string(number) + store.program(program).name());
}

std::string presetUri(int program) {
    char uri[64];
    std::snprintf(uri, sizeof uri, "%s:preset:%03d", BRELVOX_LV2_URI, program);
    return uri;
}

std::string controlPort(uint32_t index, bool input, const std::string& symbol, const std::string& name,
                        int defaultValue, int maximum, bool enumeration) {
    std::ostringstream port;
    port << "[\n        a lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:ControlPort ;\n"
         << "        lv2:index " << index << " ;\n        lv2:symbol \"" << symbol << "\" ;\n"
         << "        lv2:name " << literal(name) << " ;\n        lv2:default " << defaultValue << " ;\n"
         << "        lv2:minimum 0 ;\n        lv2:maximum " << maximum << " ;\n"
         << "        lv2:portProperty lv2:integer" << (enumeration ? " , lv2:enumeration" : "");
    return port.str();
}

// The plug-in with its ports; with an editor binary, also the editor.
std::string pluginDescription(const std::string& uiBinary) {
    std::ostringstream ttl;
    ttl << kPrefixes << "<" BRELVOX_LV2_URI ">\n    a lv2:Plugin , lv2:InstrumentPlugin , doap:Project ;\n"
        << "    doap:name " << literal(kProductName) << " ;\n"
        << "    doap:maintainer [ foaf:name " << literal(kMakerName) << " ] ;\n"
        << "    doap:license <https://spdx.org/licenses/GPL-3.0-or-later> ;\n"
        << "    lv2:minorVersion 6 ;\n    lv2:microVersion 0 ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , state:threadSafeRestore , log:log ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << (uiBinary.empty() ? "" : "    ui:ui <" BRELVOX_LV2_UI_URI "> ;\n") << "    lv2:port ";
    for (int index = 0; index < kParamCount; ++index) {
        const int steps = parameterSteps(index);
        const bool named = parameterHasNamedValues(index);
        ttl << controlPort(static_cast<uint32_t>(index), true, portSymbol(index), hostName(index),
                           parameterDefault(index), steps - 1, named);
        if (named) {
            ttl << " ;\n        lv2:scalePoint ";
            for (int step = 0; step < steps; ++step)
                ttl << (step ? " , " : "") << "[ rdfs:label " << literal(displayText(index, step)) << " ; rdf:value "
                    << step << " ]";
        }
        ttl << "\n    ] , ";
    }
    ttl << controlPort(kProgramPort, true, "program", "Program", 0, kProgramCount - 1, false) << "\n    ] , "
        << controlPort(kPlayingProgramPort, false, "playing_program", "Playing Program", 0, kProgramCount - 1, false)
        << "\n    ] , [\n        a lv2:InputPort , atom:AtomPort ;\n        lv2:index " << kMidiInputPort << " ;\n"
        << "        lv2:symbol \"midi_in\" ;\n        lv2:name \"MIDI In\" ;\n"
        << "        atom:bufferType atom:Sequence ;\n        atom:supports midi:MidiEvent , atom:Chunk ;\n"
        << "        lv2:designation lv2:control\n    ] , [\n        a lv2:OutputPort , lv2:AudioPort ;\n"
        << "        lv2:index " << kLeftOutputPort << " ;\n        lv2:symbol \"left\" ;\n"
        << "        lv2:name \"Left\"\n    ] , [\n        a lv2:OutputPort , lv2:AudioPort ;\n"
        << "        lv2:index " << kRightOutputPort << " ;\n        lv2:symbol \"right\" ;\n"
        << "        lv2:name \"Right\"\n    ] , "
        << controlPort(kClipOutputPort, true, "clip_output", "Clip Output", 1, 1, false) << " , lv2:toggled\n    ] , "
        << controlPort(kSoundingVoicesPort, false, "sounding_voices", "Sounding Voices", 0, kMaxSoundingVoices, false)
        << "\n    ] , [\n        a lv2:OutputPort , atom:AtomPort ;\n        lv2:index " << kNotifyPort << " ;\n"
        << "        lv2:symbol \"notify\" ;\n        lv2:name \"Notify\" ;\n"
        << "        atom:bufferType atom:Sequence ;\n        atom:supports atom:Chunk ;\n"
        << "        rsz:minimumSize " << kNotifyCapacity << "\n    ] .\n\n"
        << "<" BRELVOX_LV2_SESSION_KEY ">\n    a rdf:Property ;\n    rdfs:label \"session\" ;\n"
        << "    rdfs:comment \"Every program with its name, the current program and the global settings.\" ;\n"
        << "    rdfs:range atom:Chunk .\n\n"
        << "<" BRELVOX_LV2_PROGRAM_KEY ">\n    a rdf:Property ;\n    rdfs:label \"program\" ;\n"
        << "    rdfs:comment \"One program as an instrument chunk, given to the current program.\" ;\n"
        << "    rdfs:range atom:Chunk .\n";
    if (!uiBinary.empty())
        ttl << "\n<" BRELVOX_LV2_UI_URI
               ">\n    a ui:X11UI ;\n    lv2:requiredFeature urid:map , ui:parent , ui:idleInterface ;\n"
            << "    lv2:optionalFeature ui:touch , ui:resize , opts:options ;\n    opts:supportedOption ui:scaleFactor "
               ";\n"
            << "    lv2:extensionData ui:idleInterface ;\n    ui:portNotification "
               "[\n"
            << "        ui:plugin <" BRELVOX_LV2_URI "> ;\n        lv2:symbol \"notify\" ;\n"
            << "        ui:notifyType atom:Chunk\n    ] .\n";
    return ttl.str();
}

std::string manifest(const std::string& binary, const std::string& uiBinary, const ProgramStore& store) {
    std::ostringstream ttl;
    ttl << kPrefixes << "<" BRELVOX_LV2_URI ">\n    a lv2:Plugin , lv2:InstrumentPlugin ;\n"
        << "    lv2:binary <" << binary << "> ;\n    rdfs:seeAlso <brelvox.ttl> .\n";
    if (!uiBinary.empty())
        ttl << "\n<" BRELVOX_LV2_UI_URI ">\n    a ui:X11UI ;\n    ui:binary <" << uiBinary << "> ;\n"
            << "    rdfs:seeAlso <brelvox.ttl> .\n";
    for (int program = 0; program < kProgramCount; ++program)
        ttl << "\n<" << presetUri(program) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" BRELVOX_LV2_URI "> ;\n"
            << "    rdfs:label " << presetLabel(store, program) << " ;\n"
            << "    rdfs:seeAlso <presets.ttl> .\n";
    return ttl.str();
}

std::string presets(const ProgramStore& store) {
    std::ostringstream ttl;
    ttl << kPrefixes;
    for (int program = 0; program < kProgramCount; ++program) {
        std::vector<uint8_t> chunk(static_cast<size_t>(writeInstrument(nullptr, store, program)));
        writeInstrument(chunk.data(), store, program);
        ttl << "<" << presetUri(program) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" BRELVOX_LV2_URI "> ;\n"
            << "    rdfs:label " << presetLabel(store, program) << " ;\n    lv2:port ";
        for (int index = 0; index < kProgramParamCount; ++index)
            ttl << (index ? " , " : "") << "[ lv2:symbol \"" << portSymbol(index) << "\" ; pset:value "
                << static_cast<int>(store.program(program).value(static_cast<uint32_t>(index))) << ".0 ]";
        ttl << " ;\n    state:state [ <" BRELVOX_LV2_PROGRAM_KEY "> \"" << base64(chunk)
            << "\"^^xsd:base64Binary ] .\n\n";
    }
    return ttl.str();
}

// Programs from a bank file, or from patch text (a name ending in .txt) over the built-in patch.
bool readPrograms(const std::string& path, ProgramStore& store) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".txt") == 0) {
        const PatchTextResult result =
            parsePatchText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path, store);
        for (const std::string& error : result.errors) std::fprintf(stderr, "%s\n", error.c_str());
        return file && result.errors.empty();
    }
    const int32_t status = loadBankFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), store);
    if (bytes.empty() || status != 0) {
        std::fprintf(stderr, "lv2ttl: cannot read the bank %s (status 0x%X)\n", path.c_str(),
                     static_cast<unsigned>(status));
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, const std::string& text) {
    const std::string reason = replaceFile(path.c_str(), {bytesOf(text.data(), text.size())});
    if (!reason.empty()) std::fprintf(stderr, "lv2ttl: cannot write %s: %s\n", path.c_str(), reason.c_str());
    return reason.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    std::string uiBinary;
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == "--ui") {
            uiBinary = words[i + 1];
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(i),
                        words.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    if (words.size() < 2 || words.size() > 3) {
        std::fprintf(stderr,
                     "usage: lv2ttl BUNDLE_FOLDER BINARY_NAME [--ui UI_BINARY_NAME] [BANK.mkzb | PATCH_TEXT.txt]\n");
        return 2;
    }
    std::set<std::string> symbols;
    for (int index = 0; index < kParamCount; ++index)
        if (!symbols.insert(portSymbol(index)).second) {
            std::fprintf(stderr, "lv2ttl: two parameters make the port symbol %s\n", portSymbol(index).c_str());
            return 1;
        }
    ProgramStore store;
    if (words.size() == 3 && !readPrograms(words[2], store)) return 1;
    const std::string folder = words[0] + "/";
    if (!writeFile(folder + "manifest.ttl", manifest(words[1], uiBinary, store)) ||
        !writeFile(folder + "brelvox.ttl", pluginDescription(uiBinary)) ||
        !writeFile(folder + "presets.ttl", presets(store))) {
        std::fprintf(stderr, "lv2ttl: cannot write into %s\n", words[0].c_str());
        return 1;
    }
    return 0;
}
