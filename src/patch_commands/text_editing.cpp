/*
 * Edits and scans zero-terminated text in place without allocating, so callers provide the room
 * for added characters and piece pointers.
 */
#include "patch_commands/text_editing.h"

#include "util/text_format.h"

#include "platform/path.h"

uint32_t countChar(const char* text, char character) {
    uint32_t count = 0;
    for (; *text != '\0'; ++text) {
        if (*text == character) ++count;
    }
    return count;
}

uint32_t replaceChar(char* text, char from, char to) {
    const uint32_t length = textLength(text);
    uint32_t replaced = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] == from) {
            text[i] = to;
            ++replaced;
        }
    }
    return replaced;
}

uint32_t splitText(char** pieces, char* text, char separator) {
    if (text == nullptr) return 0;
    uint32_t count = 0;
    char* start = text;
    for (;;) {
        // The separators stay in the text: "ab,cd" yields pointers to offsets 0 and 3, and the
        // first piece still reads on through the comma.
        pieces[count++] = start;
        // A piece that starts at the terminator ends the scan; nothing past it is read.
        if (*start == '\0') return count;
        char* scan = start + 1;
        while (*scan != '\0' && *scan != separator) ++scan;
        if (*scan == '\0') return count;
        start = scan + 1;
    }
}

void ensureExtension(char* path, const char* extension) {
    // Comes before the comparison below, so "LEAD.MKZI" is recognised as having its extension.
    for (uint32_t i = lowerCaseStart(path); path[i] != '\0'; ++i) {
        if (path[i] >= 'A' && path[i] <= 'Z') path[i] = static_cast<char>(path[i] + 32);
    }
    uint32_t dot = textLength(path);
    while (dot > 0 && path[dot - 1] != '.') --dot;
    // Here dot is one past the last dot, or 0 without one; a sole dot at the very start begins no
    // extension. "lead.mkz" does not match in full and becomes "lead.mkz.mkzi".
    if (dot > 1) {
        const char* suffix = path + dot - 1;
        uint32_t i = 0;
        while (suffix[i] != '\0' && suffix[i] == extension[i]) ++i;
        if (suffix[i] == '\0' && extension[i] == '\0') return;
    }
    appendText(path, extension);
}
