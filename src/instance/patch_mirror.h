#pragma once

#include <atomic>
#include <cstdint>

#include "patch/parameter_table.h"
#include "patch/program.h"

class ProgramStore;

// The programs, global settings and output clipping as the plug-in's reading calls see them. Whichever
// thread makes a change writes it here at once, so no read waits for a block; the engine follows at its
// next block, and always takes the values from here, so the two can never drift apart.
class PatchMirror {
public:
    PatchMirror();

    // Values may be read and written from any thread.
    uint8_t value(int32_t program, int index) const {
        return values[program & (kProgramCount - 1)][index].load(std::memory_order_relaxed);
    }
    void setValue(int32_t program, int index, int step) {
        values[program & (kProgramCount - 1)][index].store(static_cast<uint8_t>(step), std::memory_order_relaxed);
    }
    uint8_t global(int index) const { return globals[index - kProgramParamCount].load(std::memory_order_relaxed); }
    void setGlobal(int index, int step) {
        globals[index - kProgramParamCount].store(static_cast<uint8_t>(step), std::memory_order_relaxed);
    }
    // The stored step of any parameter index of program (0 outside the table), and its setter for
    // indices in the table.
    uint8_t step(int32_t program, int index) const;
    void setStep(int32_t program, int index, int step);
    bool clipOutput() const { return clipping.load(std::memory_order_relaxed); }
    void setClipOutput(bool on) { clipping.store(on, std::memory_order_relaxed); }

    // Names are the interface threads' alone, taken one at a time.
    const char* name(int32_t program) const { return names[program & (kProgramCount - 1)]; }
    void setName(int32_t program, const char* text);

    // Names and values into store, as the file commands and the audio thread want them.
    void copyTo(ProgramStore& store) const;
    void takeAll(const ProgramStore& store);
    // Takes the names and the values that differ between before and after, and no others, so that a
    // value the audio thread changed meanwhile stays as that thread set it; true when any differed.
    bool takeChanges(const ProgramStore& before, const ProgramStore& after);

private:
    static_assert(std::atomic<uint8_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

    std::atomic<uint8_t> values[kProgramCount][kProgramParamCount];
    std::atomic<uint8_t> globals[kGlobalParamCount];
    std::atomic<bool> clipping{true};
    char names[kProgramCount][kMaxNameLength + 1] = {};
};
