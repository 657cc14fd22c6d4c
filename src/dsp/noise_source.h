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

    // The next count outputs. Out of line, the loop has every register to itself, which the 32-bit build needs to
    // keep most of the words out of the stack.
    [[gnu::noinline]] void fill(int16_t* values, int32_t count) {
        if (count <= 0) return;
        Words words{s[1], s[2], s[3], s[4], s[5], s[6]};
        // The next step's index is 2 + odd + 2 * flip; its two bits are branched on directly.
        bool odd = s[index] & 1, flip = (s[index] ^ s[index + 1]) & 2;
        uint32_t high;
        for (int16_t* const last = values + count - 1; values != last; ++values) {
            const uint32_t middle = words.step(odd, flip, high);
            *values = static_cast<int16_t>(middle);
            odd = middle & 1, flip = (middle ^ high) & 2;
        }
        *values = static_cast<int16_t>(words.step(odd, flip, high));
        s[1] = static_cast<uint16_t>(words.w1), s[2] = static_cast<uint16_t>(words.w2);
        s[3] = static_cast<uint16_t>(words.w3), s[4] = static_cast<uint16_t>(words.w4);
        s[5] = static_cast<uint16_t>(words.w5), s[6] = static_cast<uint16_t>(words.w6);
        index = static_cast<uint8_t>(2 + odd + 2 * flip);
        output = *values;
    }

private:
    // A step writes only words 1 to 6, so they stay in registers meanwhile: whole registers, since a step's sums,
    // differences and exclusive ors carry only upward and the bits above 16 never reach the low ones; that spares
    // the 16-bit operations their partial-register merges.
    struct Words {
        uint32_t w1, w2, w3, w4, w5, w6;

        // The step at index k = 2 + odd + 2 * flip: returns the new word k and sets high to word k + 1.
        [[gnu::always_inline]] uint32_t step(bool odd, bool flip, uint32_t& high) {
            if (odd) {
                if (flip) return stepWords(w4, w5, w6, high);
                return stepWords(w2, w3, w4, high);
            }
            if (flip) return stepWords(w3, w4, w5, high);
            return stepWords(w1, w2, w3, high);
        }
    };

    // Words k - 1, k and k + 1 for the chosen k; returns the new word k.
    static uint32_t stepWords(uint32_t& low, uint32_t& middle, uint32_t& high, uint32_t& newHigh) {
        high = high + (low ^ 0x7583);
        low = low - (high ^ 0xFC8E);
        middle = (middle ^ 5) - high;
        newHigh = high;
        return middle;
    }
};
