// Feeds arbitrary bytes to the bank loader; a bank it accepts must write back to one that loads the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "patch/bank_file.h"
#include "patch/program_store.h"
#include "same_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ProgramStore store;
    static ProgramStore reloaded;
    if (loadBankFromMemory(data, static_cast<uint32_t>(size), store) != 0) return 0;
    std::vector<uint8_t> bank(static_cast<size_t>(writeBank(nullptr, store)));
    writeBank(bank.data(), store);
    if (loadBankFromMemory(bank.data(), static_cast<uint32_t>(bank.size()), reloaded) != 0) std::abort();
    for (int32_t n = 0; n < kProgramCount; ++n)
        if (!sameProgram(store.program(n), reloaded.program(n))) std::abort();
    return 0;
}
