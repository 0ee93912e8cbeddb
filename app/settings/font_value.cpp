/*
 * Converts the font setting between its text form and a FontValue. ParseFontValue has readNumber
 * step through the numbers and then takes the face name; it fills a local value first, so a
 * rejected text leaves the caller's value untouched. FormatFontValue writes the same layout but
 * always puts 0 in the fourth place, so an orientation does not survive a round trip.
 */
#include "app/settings/font_value.h"

#include "app/settings/setting_values.h"

#include <cstdio>

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// One number as the "%d" of the stored format reads it: blanks, a sign, digits.
const char* readNumber(const char* p, int* out) {
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    // A missing number or a lone sign fails the whole value; "12,,0" stops here at the second
    // number.
    if (!isDigit(*p)) return nullptr;
    while (isDigit(*p))
        ++p;
    *out = ParseSettingInt(start);
    return p;
}
} // namespace

bool ParseFontValue(const char* text, FontValue* out) {
    if (!text || !out) return false;
    FontValue v{};
    const char* p = text;
    for (int i = 0; i < kFontNumbers; ++i) {
        if (i > 0) {
            // The comma must follow the digits directly: "12, 0" passes but "12 ,0" does not, as
            // blanks are skipped only before a number.
            if (*p != ',') return false;
            ++p;
        }
        p = readNumber(p, &v.numbers[i]);
        if (!p) return false;
    }
    // The bracket may stand anywhere after the thirteenth number. Without one the text is still
    // accepted, with an empty face.
    const char* open = std::strchr(p, '[');
    if (open) {
        const char* face = open + 1;
        std::size_t len = std::strcspn(face, ",]");
        if (len > kFaceSize - 1) len = kFaceSize - 1;
        std::memcpy(v.face, face, len);
        v.face[len] = '\0';
    }
    *out = v;
    return true;
}

int FormatFontValue(const FontValue& f, char* out, std::size_t size) {
    if (!out || size == 0) return 0;
    const int* n = f.numbers;
    char face[kFaceSize];
    CopyBounded(face, sizeof face, f.face);
    int len = std::snprintf(out, size, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d[%s]", n[0], n[1],
                            n[2], 0, n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11], n[12], face);
    if (len < 0) {
        out[0] = '\0';
        return 0;
    }
    // snprintf returns the length the full text needs, even when it was cut; a 34-character text
    // in a buffer of 16 gives 15.
    return std::size_t(len) >= size ? int(size - 1) : len;
}

// FormatFontValue turns this value into "12,0,0,0,0,0,0,0,1,0,0,0,1[zel_oem]".
FontValue BuiltInFontValue() {
    FontValue v{};
    v.numbers[0] = 12;
    v.numbers[8] = 1;
    v.numbers[12] = 1;
    CopyBounded(v.face, sizeof v.face, "zel_oem");
    return v;
}
