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

    // The next count outputs. A step writes only words 1 to 6, so they stay in registers meanwhile: whole
    // registers, since a step's sums, differences and exclusive ors carry only upward and the bits above 16 never
    // reach the low ones; that spares the 16-bit operations their partial-register merges. Out of line, the loop
    // has every register to itself, which the 32-bit build needs to keep the words out of the stack.
    [[gnu::noinline]] void fill(int16_t* values, int32_t count) {
        if (count <= 0) return;
        uint32_t w1 = s[1], w2 = s[2], w3 = s[3], w4 = s[4], w5 = s[5], w6 = s[6];
        int k = nextIndex(s[index], s[index + 1]);
        for (int32_t i = 0;; ++i) {
            uint32_t middle, high;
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
        s[1] = static_cast<uint16_t>(w1), s[2] = static_cast<uint16_t>(w2), s[3] = static_cast<uint16_t>(w3);
        s[4] = static_cast<uint16_t>(w4), s[5] = static_cast<uint16_t>(w5), s[6] = static_cast<uint16_t>(w6);
        index = static_cast<uint8_t>(k);
        output = values[count - 1];
    }

private:
    // Chosen by the low bytes of the word at the index and the one after it: 2, 3, 4 or 5.
    static int nextIndex(uint32_t a, uint32_t b) { return 2 + (a & 1) + ((a ^ b) & 2); }

    // Words k - 1, k and k + 1 for the chosen k; returns the new word k.
    static uint32_t stepWords(uint32_t& low, uint32_t& middle, uint32_t& high) {
        high = high + (low ^ 0x7583);
        low = low - (high ^ 0xFC8E);
        middle = (middle ^ 5) - high;
        return middle;
    }
};
