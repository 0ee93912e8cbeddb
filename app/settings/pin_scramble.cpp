#include "app/settings/pin_scramble.h"

void ScramblePin(const char* text, char* out, std::size_t size) {
    if (!out || size == 0) return;
    std::size_t i = 0;
    // A byte that would scramble to NUL ends the value, as it would in the file.
    for (; text && text[i] && i + 1 < size; ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]) ^ kPinScrambleByte;
        if (b == 0) break;
        out[i] = static_cast<char>(b);
    }
    out[i] = '\0';
}
