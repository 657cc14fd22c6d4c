#include "patch/program_store.h"

#include "patch/parameter_table.h"

ProgramStore::ProgramStore() {
    for (int n = 0; n < kProgramCount; ++n) {
        programs[n].allocate(kProgramParamCount);
        initProgram(n);
    }
}

void ProgramStore::initProgram(int32_t n) {
    Program& target = program(n);
    target.setName("Square");
    for (int index = 0; index < kProgramParamCount; ++index) {
        target.value(index) = static_cast<uint8_t>(parameterDefault(index));
    }
}

void copyProgramInto(Program& destination, const Program& source) {
    destination.setName(source.name());
    for (uint32_t index = 0; index < kProgramParamCount; ++index) destination.value(index) = source.value(index);
}

void copyPrograms(const ProgramStore& from, ProgramStore& to) {
    for (int32_t n = 0; n < kProgramCount; ++n) copyProgramInto(to.program(n), from.program(n));
}
