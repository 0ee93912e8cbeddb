#include "video/utf8_decode.h"

namespace {

void Expect(Utf8Decoder* d, std::uint32_t bits, int need, unsigned char low, unsigned char high) {
    d->codePoint = bits;
    d->need = std::uint8_t(need);
    d->low = low;
    d->high = high;
}

// A lead byte: how many continuation bytes it wants and the range of the
// first one (which rules out overlong forms, surrogates and > U+10FFFF).
bool Start(Utf8Decoder* d, unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) {
        Expect(d, b & 0x1Fu, 1, 0x80, 0xBF);
    } else if (b >= 0xE0 && b <= 0xEF) {
        Expect(d, b & 0x0Fu, 2, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF);
    } else if (b >= 0xF0 && b <= 0xF4) {
        Expect(d, b & 0x07u, 3, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF);
    } else {
        return false; // C0, C1, F5-FF and stray continuation bytes
    }
    return true;
}

} // namespace

int Utf8Feed(Utf8Decoder* d, unsigned char b, char32_t* out) {
    if (d->need == 0) {
        if (b < 0x80) {
            *out = b;
            return UTF8_CHAR;
        }
        if (Start(d, b)) return UTF8_MORE;
        *out = kReplacementChar;
        return UTF8_BROKEN;
    }
    if (b < d->low || b > d->high) {
        // The piece so far is one broken character; b starts afresh.
        d->need = 0;
        *out = kReplacementChar;
        return UTF8_RETRY;
    }
    d->codePoint = d->codePoint << 6 | (b & 0x3Fu);
    d->low = 0x80;
    d->high = 0xBF;
    if (--d->need > 0) return UTF8_MORE;
    *out = d->codePoint;
    return UTF8_CHAR;
}

bool Utf8CutShort(Utf8Decoder* d) {
    bool pending = d->need != 0;
    d->need = 0;
    return pending;
}

int Utf8Encode(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    if (c > 0x10FFFF) return 0;
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}
