/*
 * Turns the text of a key definition into the bytes to send, in three steps. PickKeyVariant splits
 * the text and takes the variant for the modifier state; ClassifyKeyText decides from the first
 * characters which notation applies; the converter for that kind then produces the bytes. No state
 * is kept between calls. The converters return a count and write no terminator, so the output is
 * valid only up to that count.
 */
#include "app/keyboard/keystring.h"

#include <cstring>

namespace {

unsigned char upperAscii(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}
// Both cases of a letter give the same byte: "^d" and "^D" are 68 - 64 = 4. Characters below 64
// wrap round in the unsigned char.
unsigned char controlOf(unsigned char c) {
    return (unsigned char)(upperAscii(c) - 64);
}

} // namespace

int ChooseKeyVariant(int ctrl, int shift, int numLock, int alt) {
    if (shift && ctrl) return 4;
    if (shift) return 1;
    if (ctrl) return 2;
    if (numLock) return 3;
    if (alt) return 5;
    return 0;
}

void SplitKeyVariants(const char* text, char variants[6][kKeyVariantSize]) {
    for (int v = 0; v < 6; ++v)
        variants[v][0] = '\0';
    if (!text) return;
    int v = 0, n = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '|') {
            if (++v == 6) return;
            n = 0;
            continue;
        }
        // An overlong variant loses its tail but the scan goes on, so the text after the next "|"
        // still lands in its own slot.
        if (n < kKeyVariantSize - 1) {
            variants[v][n++] = *p;
            variants[v][n] = '\0';
        }
    }
}

unsigned KeyVariantMask(const char* text) {
    char variants[6][kKeyVariantSize];
    SplitKeyVariants(text, variants);
    unsigned mask = 0;
    for (int v = 0; v < 6; ++v)
        if (variants[v][0]) mask |= 1u << v;
    return mask;
}

int JoinKeyVariants(const char variants[6][kKeyVariantSize], char* out, int size) {
    int full = 0, n = 0;
    // full also counts characters that no longer fit, so a result of size or more tells the caller
    // that out was cut.
    auto put = [&](char c) {
        ++full;
        if (n < size - 1) out[n++] = c;
    };
    for (int v = 0; v < 6; ++v) {
        if (v) put('|');
        for (const char* p = variants[v]; *p; ++p)
            put(*p);
    }
    if (size > 0) out[n] = '\0';
    return full;
}

int PickKeyVariant(const char* text, int ctrl, int shift, int numLock, int alt, char* out,
                   int size) {
    if (size <= 0) return 0;
    out[0] = '\0';
    char variants[6][kKeyVariantSize];
    SplitKeyVariants(text, variants);
    int v = ChooseKeyVariant(ctrl, shift, numLock, alt);
    const char* chosen = variants[v];
    if (!chosen[0]) {
        if (v == 5) return 0;
        chosen = variants[0];
    }
    if (std::strcmp(chosen, "^[") == 0) chosen = "\x1b";
    int n = int(std::strlen(chosen));
    if (n > size - 1) n = size - 1;
    std::memcpy(out, chosen, std::size_t(n));
    out[n] = '\0';
    return n;
}

int ClassifyKeyText(const char* text, const char** rest) {
    *rest = text;
    if (text[0] == '\\' && text[1] == '^') return KEY_SEND_CONTROL_NOTATION;
    if (text[0] == '^' && text[1] != '\0') {
        if (text[1] == '[') {
            *rest = text + 2;
            return KEY_SEND_ESCAPE_PREFIXED;
        }
        return KEY_SEND_CONTROL_NOTATION;
    }
    return KEY_SEND_PLAIN;
}

int ConvertPlainKeyText(int kind, const char* text, unsigned char* out, int size) {
    int n = 0;
    if (size <= 0) return 0;
    if (kind == KEY_SEND_ESCAPE_PREFIXED) out[n++] = 27;
    // A lone "^" is classified as plain and goes out as itself; only a longer text can hold a
    // pair.
    bool pairs = std::strlen(text) > 1;
    for (const char* p = text; *p && n < size; ++p) {
        unsigned char b = (unsigned char)*p;
        if (b == '^' && pairs) {
            if (!p[1]) break;
            b = controlOf((unsigned char)*++p);
        }
        if (b == 0) break; // the output is a C string
        out[n++] = b;
    }
    return n;
}

int ConvertControlKeyText(const char* text, unsigned char* out, bool* fromCaret, int size) {
    int n = 0;
    bool caret = false, backslash = false;
    auto put = [&](unsigned char b, bool pair) {
        if (n >= size) return false;
        if (fromCaret) fromCaret[n] = pair;
        out[n++] = b;
        return true;
    };
    for (const char* p = text; *p; ++p) {
        unsigned char c = (unsigned char)*p;
        // The pending caret is tested first, so it takes whatever follows: "^\" gives 92 - 64 = 28
        // and starts no escape.
        if (caret) {
            caret = false;
            unsigned char b = c == '?' ? 127 : controlOf(c);
            if (b == 0 || !put(b, true)) return n;
        } else if (c == '\\') {
            // The backslash is held back until the next character shows its role: before "^" it is
            // dropped and the caret is literal, before other characters it is sent. A run of
            // backslashes collapses into one.
            backslash = true;
        } else if (c == '^') {
            if (backslash) {
                backslash = false;
                if (!put('^', false)) return n;
            } else {
                caret = true;
            }
        } else {
            if (backslash) {
                backslash = false;
                if (!put('\\', false)) return n;
            }
            if (!put(c, false)) return n;
        }
    }
    // A backslash at the end has no successor to release it, so it is sent here; a caret still
    // pending sends nothing.
    if (backslash) put('\\', false);
    return n;
}
