// Feeds arbitrary bytes to the patch text reader. Whatever it leaves in the programs the text gave, their
// text must read back without a fault to the same programs, and that text must be the text they write again.
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "patch/patch_text.h"
#include "patch/program_store.h"

namespace {

void initAll(ProgramStore& store) {
    for (int32_t n = 0; n < kProgramCount; ++n) store.initProgram(n);
}

std::string textOf(const ProgramStore& store, const std::bitset<kProgramCount>& programs) {
    std::string text;
    for (int32_t n = 0; n < kProgramCount; ++n)
        if (programs[static_cast<size_t>(n)]) text += programText(store, n) + "\n";
    return text;
}

bool sameStore(const ProgramStore& a, const ProgramStore& b) {
    for (int32_t n = 0; n < kProgramCount; ++n) {
        if (std::strcmp(a.program(n).name(), b.program(n).name()) != 0) return false;
        for (uint32_t index = 0; index < kProgramParamCount; ++index)
            if (a.program(n).value(index) != b.program(n).value(index)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ProgramStore parsed;
    static ProgramStore reparsed;
    initAll(parsed);
    const PatchTextResult first =
        parsePatchText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt", parsed);
    const std::string written = textOf(parsed, first.given);
    initAll(reparsed);
    const PatchTextResult again = parsePatchText(written, "written.txt", reparsed);
    if (!again.errors.empty() || again.given != first.given) std::abort();
    if (!sameStore(parsed, reparsed) || textOf(reparsed, again.given) != written) std::abort();
    return 0;
}
