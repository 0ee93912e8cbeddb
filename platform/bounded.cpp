/*
 * Appending is a bounded copy into the room left after the text already there.
 */
#include "platform/bounded.h"

#include <cstring>

void CopyBounded(char* out, std::size_t size, const char* text) {
    if (!out || size == 0) return;
    std::size_t n = text ? std::strlen(text) : 0;
    if (n >= size) n = size - 1;
    if (n) std::memmove(out, text, n);
    out[n] = '\0';
}

void AppendBounded(char* out, std::size_t size, const char* text) {
    if (!out || size == 0) return;
    std::size_t used = strnlen(out, size);
    // No terminator within size: the last character is given up for one.
    if (used >= size) {
        out[size - 1] = '\0';
        return;
    }
    CopyBounded(out + used, size - used, text);
}
