#include "formats/vst3/wide_text.h"

void toWideText(vst3::TChar* destination, const char* text, int32_t capacity) {
    if (capacity <= 0) return;
    int32_t length = 0;
    for (; text != nullptr && text[length] != 0 && length < capacity - 1; ++length)
        destination[length] = static_cast<unsigned char>(text[length]);
    destination[length] = 0;
}

bool fromWideText(char* destination, const vst3::TChar* text, int32_t capacity) {
    if (capacity <= 0) return false;
    destination[0] = 0;
    if (text == nullptr) return false;
    for (int32_t length = 0; length < capacity; ++length) {
        if (text[length] > 0xFF) break;
        destination[length] = static_cast<char>(text[length]);
        if (text[length] == 0) return true;
    }
    destination[0] = 0;
    return false;
}
