// Feeds arbitrary bytes to the LV2 state restore, as the whole session or as one program, of the right
// type or not. A refused state changes nothing the plug-in saves; an accepted one saves back to what
// restores to itself.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lv2_fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Lv2FuzzHost host;
    if (size == 0) return 0;
    const uint32_t keys[] = {host.map(BRELVOX_LV2_SESSION_KEY), host.map(BRELVOX_LV2_PROGRAM_KEY),
                             host.map(BRELVOX_LV2_URI "#other")};
    const uint32_t key = keys[data[0] % 3];
    const uint32_t type = data[0] & 4 ? host.map("http://lv2plug.in/ns/ext/atom#String") : host.map(LV2_ATOM_CHUNK_URI);
    const std::vector<uint8_t> before = host.saved();
    if (host.restore(key, type, data + 1, size - 1) != LV2_STATE_SUCCESS) {
        if (host.saved() != before) std::abort();
        return 0;
    }
    if (!host.run(64)) std::abort();
    const std::vector<uint8_t> accepted = host.saved();
    if (host.restore(keys[0], host.map(LV2_ATOM_CHUNK_URI), accepted.data(), accepted.size()) != LV2_STATE_SUCCESS)
        std::abort();
    if (!host.run(64) || host.saved() != accepted) std::abort();
    return 0;
}
