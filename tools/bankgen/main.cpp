// bankgen BANK: writes a bank whose programs all differ in name and values, and prints what a host
// should then see: every program's name and program 0's host parameter values.
#include <cstdio>
#include <memory>
#include <string>

#include "patch/bank_file.h"
#include "patch/parameter_table.h"
#include "patch/program_store.h"
#include "platform/file_replace.h"

namespace {

// Spreads the steps so that neighbouring programs and parameters never share a value pattern.
int stepFor(int program, int index) { return (program * 5 + index * 7 + 3) % parameterSteps(index); }

std::string nameFor(int program) {
    char name[32];
    std::snprintf(name, sizeof name, "Bank program %03d", program);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bankgen BANK\n");
        return 2;
    }
    auto store = std::make_unique<ProgramStore>();
    for (int program = 0; program < kProgramCount; ++program) {
        store->program(program).setName(nameFor(program).c_str());
        for (int index = 0; index < kProgramParamCount; ++index)
            store->program(program).value(static_cast<uint32_t>(index)) = static_cast<uint8_t>(stepFor(program, index));
    }
    const int32_t size = writeBank(nullptr, *store);
    auto bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    writeBank(bytes.get(), *store);
    const std::string reason = replaceFile(argv[1], {bytesOf(bytes.get(), static_cast<size_t>(size))});
    if (!reason.empty()) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    for (int index = 0; index < kProgramParamCount; ++index) {
        const float value = static_cast<float>(stepFor(0, index)) / static_cast<float>(parameterSteps(index) - 1);
        std::printf("parameter %d value %.9g\n", index, static_cast<double>(value));
    }
    std::printf("current program: 0 \"%s\"\n", nameFor(0).c_str());
    for (int program = 0; program < kProgramCount; ++program)
        std::printf("program %d: \"%s\"\n", program, nameFor(program).c_str());
    return 0;
}
