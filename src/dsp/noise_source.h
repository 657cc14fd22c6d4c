#pragma once

#include <cstdint>

// The engine's shared 16-bit noise generator; every voice reads its output word.
struct NoiseSource {
    // Generator state.
    uint16_t s[8];
    int16_t output;
    uint8_t index;

    NoiseSource() : s{0, 0x0481, 0x1820, 0x2048, 0x4112, 0, 0, 0}, output(0), index(0) {}

    void step() { fill(&output, 1); }

    // The next count outputs. A step writes only words 1 to 6, so they stay in registers meanwhile.
    void fill(int16_t* values, int32_t count) {
        if (count <= 0) return;
        uint16_t w1 = s[1], w2 = s[2], w3 = s[3], w4 = s[4], w5 = s[5], w6 = s[6];
        int k = nextIndex(s[index], s[index + 1]);
        for (int32_t i = 0;; ++i) {
            uint16_t middle, high;
            switch (k) {
            case 2: middle = stepWords(w1, w2, w3), high = w3; break;
            case 3: middle = stepWords(w2, w3, w4), high = w4; break;
            case 4: middle = stepWords(w3, w4, w5), high = w5; break;
            default: middle = stepWords(w4, w5, w6), high = w6; break;
            }
            values[i] = static_cast<int16_t>(middle);
            if (i + 1 == count) break;
            k = nextIndex(middle, high);
        }
        s[1] = w1, s[2] = w2, s[3] = w3, s[4] = w4, s[5] = w5, s[6] = w6;
        index = static_cast<uint8_t>(k);
        output = values[count - 1];
    }

private:
    // Chosen by the low bytes of the word at the index and the one after it: 2, 3, 4 or 5.
    static int nextIndex(uint16_t a, uint16_t b) { return 2 + (a & 1) + ((a ^ b) & 2); }

    // Words k - 1, k and k + 1 for the chosen k; returns the new word k.
    static uint16_t stepWords(uint16_t& low, uint16_t& middle, uint16_t& high) {
        high = static_cast<uint16_t>(high + (low ^ 0x7583));
        low = static_cast<uint16_t>(low - (high ^ 0xFC8E));
        middle = static_cast<uint16_t>((middle ^ 5) - high);
        return middle;
    }
};
