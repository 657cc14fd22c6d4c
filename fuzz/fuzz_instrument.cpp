// Feeds arbitrary bytes to the instrument reader; whatever it accepts must survive a write and a
// second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "patch/instrument_file.h"
#include "patch/program_store.h"
#include "same_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ProgramStore store;
    const int32_t program = size > 0 ? data[size - 1] : 0;
    if (readInstrument(data, static_cast<uint32_t>(size), store, program) != 0) return 0;
    std::vector<uint8_t> chunk(static_cast<size_t>(writeInstrument(nullptr, store, program)));
    writeInstrument(chunk.data(), store, program);
    const int32_t copy = program + 1;
    if (readInstrument(chunk.data(), static_cast<uint32_t>(chunk.size()), store, copy) != 0 ||
        !sameProgram(store.program(program), store.program(copy)))
        std::abort();
    return 0;
}
