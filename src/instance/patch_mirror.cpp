#include "instance/patch_mirror.h"

#include <cstring>

#include "patch/program_store.h"
#include "util/text_format.h"

PatchMirror::PatchMirror() {
    for (auto& program : values)
        for (std::atomic<uint8_t>& value : program) value.store(0, std::memory_order_relaxed);
    for (std::atomic<uint8_t>& value : globals) value.store(0, std::memory_order_relaxed);
}

uint8_t PatchMirror::step(int32_t program, int index) const {
    if (index >= 0 && index < kProgramParamCount) return value(program, index);
    return index >= kProgramParamCount && index < kParamCount ? global(index) : 0;
}

void PatchMirror::setStep(int32_t program, int index, int step) {
    if (index < kProgramParamCount) setValue(program, index, step);
    else setGlobal(index, step);
}

void PatchMirror::setName(int32_t program, const char* text) {
    copyTextN(names[program & (kProgramCount - 1)], text, kMaxNameLength);
}

void PatchMirror::copyTo(ProgramStore& store) const {
    for (int32_t n = 0; n < kProgramCount; ++n) {
        Program& program = store.program(n);
        program.setName(names[n]);
        for (int index = 0; index < kProgramParamCount; ++index) program.value(index) = value(n, index);
    }
}

void PatchMirror::takeAll(const ProgramStore& store) {
    for (int32_t n = 0; n < kProgramCount; ++n) {
        setName(n, store.program(n).name());
        for (int index = 0; index < kProgramParamCount; ++index) setValue(n, index, store.program(n).value(index));
    }
}

bool PatchMirror::takeChanges(const ProgramStore& before, const ProgramStore& after) {
    bool differed = false;
    for (int32_t n = 0; n < kProgramCount; ++n) {
        const Program& old = before.program(n);
        const Program& changed = after.program(n);
        if (std::strcmp(old.name(), changed.name()) != 0) {
            setName(n, changed.name());
            differed = true;
        }
        for (int index = 0; index < kProgramParamCount; ++index) {
            if (old.value(index) != changed.value(index)) {
                setValue(n, index, changed.value(index));
                differed = true;
            }
        }
    }
    return differed;
}
