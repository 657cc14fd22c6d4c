#include "instance/session_state.h"

#include <cstring>

#include "patch/bank_file.h"

namespace {

constexpr char kMagic[4] = {'B', 'R', 'L', 's'};

}  // namespace

uint32_t writeSessionState(uint8_t* destination, const SessionState& state) {
    const auto size = kSessionHeaderSize + static_cast<uint32_t>(writeBank(nullptr, state.programs));
    if (destination == nullptr) return size;
    std::memcpy(destination, kMagic, sizeof kMagic);
    destination[4] = kSessionStateVersion;
    destination[5] = static_cast<uint8_t>(state.currentProgram & (kProgramCount - 1));
    std::memcpy(destination + 6, state.globals, kGlobalParamCount);
    writeBank(destination + kSessionHeaderSize, state.programs);
    return size;
}

bool readSessionState(const uint8_t* data, size_t size, SessionState& state) {
    if (data == nullptr || size <= kSessionHeaderSize || size > UINT32_MAX) return false;
    if (std::memcmp(data, kMagic, sizeof kMagic) != 0 || data[4] != kSessionStateVersion || data[5] >= kProgramCount)
        return false;
    for (int i = 0; i < kGlobalParamCount; ++i)
        if (data[6 + i] >= parameterSteps(kProgramParamCount + i)) return false;
    if (loadBankFromMemory(data + kSessionHeaderSize, static_cast<uint32_t>(size - kSessionHeaderSize), state.programs,
                           EmptyName::kept) != 0)
        return false;
    state.currentProgram = data[5];
    std::memcpy(state.globals, data + 6, kGlobalParamCount);
    return true;
}
