// A UTF-8 decoder that keeps its state between calls, so a character split
// across two reads from the host still decodes. Invalid input (overlong
// forms, surrogates, code points past U+10FFFF, stray or missing
// continuation bytes) gives U+FFFD, one for each maximal broken piece.
#pragma once
#include "video/export.h"

#include <cstdint>

constexpr char32_t kReplacementChar = 0xFFFD;

struct Utf8Decoder {
    std::uint32_t codePoint; // bits collected so far
    std::uint8_t need;       // continuation bytes still to come
    std::uint8_t low;        // range of the next continuation byte: the
    std::uint8_t high;       // second byte of E0, ED, F0 and F4 is narrower
    std::uint8_t reserved;
};

enum Utf8Result : int {
    UTF8_MORE = 0,   // nothing to show yet
    UTF8_CHAR = 1,   // *out is a character; the byte was used
    UTF8_BROKEN = 2, // *out is U+FFFD and the byte was used
    UTF8_RETRY = 3,  // *out is U+FFFD for what came before; feed the byte again
};

// One byte into the decoder.
ZELVIDEO_API int Utf8Feed(Utf8Decoder* d, unsigned char b, char32_t* out);
// A sequence is begun and not finished.
inline bool Utf8Pending(const Utf8Decoder* d) {
    return d->need != 0;
}
// Ends a begun sequence (a control byte cut it short): true when one was
// pending, which then shows as U+FFFD.
ZELVIDEO_API bool Utf8CutShort(Utf8Decoder* d);
// c as UTF-8 into out (room for 4); returns the length, 0 for a surrogate
// or a value past U+10FFFF.
ZELVIDEO_API int Utf8Encode(char32_t c, char* out);
