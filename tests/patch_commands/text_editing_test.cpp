/*
 * Checks the in-place text helpers on small writable buffers: adding a file extension, counting
 * and replacing a character, and splitting text into pieces. The splitting tests chain three of
 * them, as counting sizes the array of starts, splitting fills it, and replacing separators with
 * terminators turns each start into a C string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "patch_commands/text_editing.h"
#include "util/text_format.h"

namespace {

// A name is lowercased after its last forward slash, so folders in a slash path keep their case
// while a backslash path is lowercased whole. A name that is nothing but the extension still gets
// one: ".mkzb" becomes ".mkzb.mkzb".
TEST(TextEditing, EnsureExtension) {
    const struct {
        const char* path;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"C:\\Sounds\\Pad.MKZB", ".mkzb", "c:\\sounds\\pad.mkzb"},
        {"c:\\sounds\\pad", ".mkzb", "c:\\sounds\\pad.mkzb"},
        {"c:\\my.dir\\pad", ".mkzb", "c:\\my.dir\\pad.mkzb"},
        {"bank.mkzb", ".mkzb", "bank.mkzb"},
        {"bank.txt", ".mkzb", "bank.txt.mkzb"},
        {"Lead.TXT", ".mkzi", "lead.txt.mkzi"},
        {"Pads", ".mkzb", "pads.mkzb"},
        {".mkzb", ".mkzb", ".mkzb.mkzb"},
        {"pad.mkz", ".mkzb", "pad.mkz.mkzb"},
        {"/tmp/Some Dir/Pad", ".mkzb", "/tmp/Some Dir/pad.mkzb"},
        {"/Sounds/My.Dir/Pad.MKZI", ".mkzi", "/Sounds/My.Dir/pad.mkzi"},
    };
    for (const auto& c : cases) {
        char path[64];
        std::strcpy(path, c.path);
        ensureExtension(path, c.extension);
        EXPECT_STREQ(path, c.expected) << c.path;
    }
}

TEST(TextEditing, CountAndReplace) {
    char text[] = "a\nb\n\nc";
    EXPECT_EQ(countChar(text, '\n'), 3u);
    EXPECT_EQ(countChar(text, 'x'), 0u);
    EXPECT_EQ(replaceChar(text, '\n', '\0'), 3u);
    // Compares seven bytes, the six characters and the final terminator, because a string
    // comparison would stop at the first replaced newline.
    EXPECT_EQ(std::memcmp(text, "a\0b\0\0c", 7), 0);
}

std::vector<std::string> pieces(const char* source, char separator) {
    char text[64];
    std::strcpy(text, source);
    std::vector<char*> starts(countChar(text, separator) + 1, nullptr);
    const uint32_t count = splitText(starts.data(), text, separator);
    EXPECT_LE(count, starts.size()) << source;
    // Must follow the split, which needs to see the separators; until now each start runs on to
    // the end of the text.
    replaceChar(text, separator, '\0');
    std::vector<std::string> result;
    for (uint32_t i = 0; i < count; ++i) result.emplace_back(starts[i]);
    return result;
}

TEST(TextEditing, SplitText) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(pieces("one\ntwo\nthree", '\n'), (Pieces{"one", "two", "three"}));
    EXPECT_EQ(pieces("one", '\n'), (Pieces{"one"}));
    EXPECT_EQ(pieces("", '\n'), (Pieces{""}));
    EXPECT_EQ(pieces("one\n", '\n'), (Pieces{"one", ""}));
    // A separator right after another starts a piece instead of ending one.
    EXPECT_EQ(pieces("a\n\nb", '\n'), (Pieces{"a", ""}));
    // The leading separator opens the first piece, so it doesn't end one: two starts are allotted
    // and one is used.
    EXPECT_EQ(pieces("\nb", '\n'), (Pieces{""}));
    char* unused[1];
    // Null text gives no pieces, whereas empty text gives one empty piece.
    EXPECT_EQ(splitText(unused, nullptr, '\n'), 0u);
}

}  // namespace
