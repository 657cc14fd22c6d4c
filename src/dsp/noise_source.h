#pragma once

#include <cstdint>

// The engine's shared 16-bit noise generator; every voice reads its output word.
struct NoiseSource {
    // Generator state.
    uint16_t s[8];
    int16_t output;
    uint8_t index;

    NoiseSource() : s{0, 0x0481, 0x1820, 0x2048, 0x4112, 0, 0, 0}, output(0), index(0) {}

    void step()
    {
        const uint8_t a = static_cast<uint8_t>(s[index]);
        const uint8_t b = static_cast<uint8_t>(s[index + 1]);
        const int k = 2 + (a & 1) + ((a ^ b) & 2);
        index = static_cast<uint8_t>(k);
        s[k + 1] = static_cast<uint16_t>(s[k + 1] + (s[k - 1] ^ 0x7583));
        s[k - 1] = static_cast<uint16_t>(s[k - 1] - (s[k + 1] ^ 0xFC8E));
        s[k] = static_cast<uint16_t>((s[k] ^ 5) - s[k + 1]);
        output = static_cast<int16_t>(s[k]);
    }
};
