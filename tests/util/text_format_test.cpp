/*
 * Checks helpers that write numbers as text, and helpers that edit a string in its own buffer,
 * against literal results. A table pairs a small writer function with the string it must leave
 * behind, and one loop runs the rows, giving each a freshly filled buffer so that no row depends
 * on another. The remaining tests cover what a string comparison in that table would not show: the
 * length after padding, a buffer left untouched, and returned sign flags.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "util/text_format.h"

namespace {

struct TextCase {
    const char* what;
    std::function<void(char*)> write;
    const char* expected;
};

TEST(TextFormat, WorkedExamples) {
    // The percent rows show truncation, not rounding: 1 / 256 is 0.39 %, written 000.3%. A count
    // of 255 must read 100.0% although 255 / 256 is only 99.6 %. With a range of -256 the middle
    // is 128, so 127 gives -1 / 128, or -0.78 %, written -000.7%.
    const TextCase cases[] = {
        {"intToText 0", [](char* t) { intToText(0, t, 10); }, "0"},
        {"intToText -45", [](char* t) { intToText(-45, t, 10); }, "45"},
        {"intToText 255 hex", [](char* t) { intToText(255, t, 16); }, "FF"},
        {"intToText 5 binary", [](char* t) { intToText(5, t, 2); }, "101"},
        {"intToText most negative", [](char* t) { intToText(INT32_MIN, t, 10); }, "2147483648"},
        {"intToDigits 7 width 4", [](char* t) { intToDigits(7, t, 4, 10); }, "0007"},
        {"intToDigits hex capped at 8", [](char* t) { intToDigits(-1, t, 12, 16); }, "00000001"},
        {"intToDigits binary", [](char* t) { intToDigits(5, t, 4, 2); }, "0101"},
        {"uintToDigits above limit", [](char* t) { uintToDigits(4000000001u, t, 10); }, "oo"},
        {"uintToDigits at limit", [](char* t) { uintToDigits(4000000000u, t, 10); }, "4000000000"},
        {"uintToDigits width capped", [](char* t) { uintToDigits(42, t, 12); }, "0000000042"},
        {"floatToText 32.7032", [](char* t) { floatToText(t, 5, 32.7032f); }, "32.70320"},
        {"floatToText drops the sign", [](char* t) { floatToText(t, 2, -6.25f); }, "6.25"},
        {"percentText 255 of 256", [](char* t) { percentText(t, 255, 256); }, "100.0%"},
        {"percentText 254 of 256", [](char* t) { percentText(t, 254, 256); }, "099.2%"},
        {"percentText 1 of 256", [](char* t) { percentText(t, 1, 256); }, "000.3%"},
        {"percentText 128 of 256", [](char* t) { percentText(t, 128, 256); }, "050.0%"},
        {"bipolar 0", [](char* t) { percentText(t, 0, -256); }, "-100.0%"},
        {"bipolar 127", [](char* t) { percentText(t, 127, -256); }, "-000.7%"},
        {"bipolar 128", [](char* t) { percentText(t, 128, -256); }, "000.0%"},
        {"bipolar 129", [](char* t) { percentText(t, 129, -256); }, "000.7%"},
        {"bipolar 255", [](char* t) { percentText(t, 255, -256); }, "100.0%"},
        {"bipolar clamps", [](char* t) { percentText(t, 300, -256); }, "100.0%"},
        {"insertCharAt pads",
         [](char* t) {
             copyText(t, "ab");
             insertCharAt(t, '.', 4);
         },
         "ab  ."},
        {"insertCharAt sign",
         [](char* t) {
             copyText(t, "0596");
             insertCharAt(t, '-', 0);
         },
         "-0596"},
        {"insertCharAt point",
         [](char* t) {
             copyText(t, "0596");
             insertCharAt(t, '.', 3);
         },
         "059.6"},
        {"insertTextAt middle",
         [](char* t) {
             copyText(t, "ad");
             insertTextAt(t, "bc", 1);
         },
         "abcd"},
        {"insertTextAt pads",
         [](char* t) {
             copyText(t, "a");
             insertTextAt(t, "xy", 3);
         },
         "a  xy"},
        {"removeCharAt",
         [](char* t) {
             copyText(t, "abc");
             removeCharAt(t, 1);
         },
         "ac"},
        {"removeCharAt terminator",
         [](char* t) {
             // Index 3 is the terminator of "abc"; removing there must leave the string as it was.
             copyText(t, "abc");
             removeCharAt(t, 3);
         },
         "abc"},
        {"copyTextN stops at n", [](char* t) { copyTextN(t, "abcdef", 3); }, "abc"},
        {"copyTextN stops at end", [](char* t) { copyTextN(t, "ab", 5); }, "ab"},
        {"copyTextN zero", [](char* t) { copyTextN(t, "ab", 0); }, ""},
        {"appendText",
         [](char* t) {
             copyText(t, "ab");
             appendText(t, "cd");
         },
         "abcd"},
    };
    for (const TextCase& c : cases) {
        char text[64];
        // The filler exposes a writer that forgets its terminator: the comparison then sees '#'
        // after the expected text.
        std::memset(text, '#', sizeof text);
        // Bounds the comparison's read when a writer has left no terminator of its own.
        text[sizeof text - 1] = '\0';
        c.write(text);
        EXPECT_STREQ(text, c.expected) << c.what;
    }
}

TEST(TextFormat, InsertPaddingIsCountedInTheLength) {
    char text[16] = "ab";
    insertCharAt(text, '.', 4);
    // Two letters, two padding spaces and the point make 5.
    EXPECT_EQ(textLength(text), 5u);
}

TEST(TextFormat, WidthZeroWritesNothingAtAll) {
    // The buffer starts with text because even a lone terminator written at width 0 would turn
    // "xyz" into an empty string.
    char text[4] = {'x', 'y', 'z', '\0'};
    uintToDigits(5, text, 0);
    intToDigits(5, text, 0, 16);
    EXPECT_STREQ(text, "xyz");
}

TEST(TextFormat, NegativeFlagIsReturned) {
    char text[40];
    // The digits come out without a sign, so this return value is how a caller learns that the
    // number was negative.
    EXPECT_EQ(intToText(-45, text, 10), 1);
    EXPECT_EQ(intToText(45, text, 10), 0);
    EXPECT_EQ(intToDigits(-7, text, 3, 10), 1);
}

}  // namespace
