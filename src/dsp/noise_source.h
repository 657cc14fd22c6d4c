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

    // The next count outputs, two steps a turn. Out of line, the loop has every register to itself, which the
    // 32-bit build needs to keep most of the words out of the stack.
    [[gnu::noinline]] void fill(int16_t* values, int32_t count) {
        if (count <= 0) return;
        Words words{s[1], s[2], s[3], s[4], s[5], s[6]};
        // The middle and high words of the step before choose the next one.
        uint32_t middle = s[index], high = s[index + 1];
        for (int32_t pairs = (count - 1) / 2; pairs > 0; --pairs, values += 2) {
            values[0] = static_cast<int16_t>(words.step(middle, high));
            values[1] = static_cast<int16_t>(words.step(middle, high));
        }
        if ((count - 1) % 2) *values++ = static_cast<int16_t>(words.step(middle, high));
        index = static_cast<uint8_t>(indexAfter(middle, high));
        *values = static_cast<int16_t>(words.step(middle, high));
        s[1] = static_cast<uint16_t>(words.w1), s[2] = static_cast<uint16_t>(words.w2);
        s[3] = static_cast<uint16_t>(words.w3), s[4] = static_cast<uint16_t>(words.w4);
        s[5] = static_cast<uint16_t>(words.w5), s[6] = static_cast<uint16_t>(words.w6);
        output = *values;
    }

private:
    // A step writes only words 1 to 6, so they stay in registers meanwhile: whole registers, since a step's sums,
    // differences and exclusive ors carry only upward and the bits above 16 never reach the low ones; that spares
    // the 16-bit operations their partial-register merges.
    struct Words {
        uint32_t w1, w2, w3, w4, w5, w6;

        // The step after the one that left middle and high, branching on the two bits of its index; leaves its
        // own middle and high there and returns the middle.
        [[gnu::always_inline]] uint32_t step(uint32_t& middle, uint32_t& high) {
            if (middle & 1) {
                if ((middle ^ high) & 2) return stepWords(w4, w5, w6, middle, high);
                return stepWords(w2, w3, w4, middle, high);
            }
            if ((middle ^ high) & 2) return stepWords(w3, w4, w5, middle, high);
            return stepWords(w1, w2, w3, middle, high);
        }
    };

    // Chosen by the low bytes of the word at the index and the one after it: 2, 3, 4 or 5.
    static int indexAfter(uint32_t middle, uint32_t high) { return 2 + (middle & 1) + ((middle ^ high) & 2); }

    // Words k - 1, k and k + 1 for the chosen k; returns the new word k, which with word k + 1 it also leaves in
    // newMiddle and newHigh.
    static uint32_t stepWords(uint32_t& low, uint32_t& middle, uint32_t& high, uint32_t& newMiddle, uint32_t& newHigh) {
        high = high + (low ^ 0x7583);
        low = low - (high ^ 0xFC8E);
        middle = (middle ^ 5) - high;
        newMiddle = middle, newHigh = high;
        return middle;
    }
};
