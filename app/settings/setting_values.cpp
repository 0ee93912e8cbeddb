/*
 * Turns settings text into bounded values and back: numbers saturate, colour parts are clamped and
 * writes stay within the given size. The colour parser reads each part through the number parser,
 * so both follow the same rules for blanks, sign and saturation.
 */
#include "app/settings/setting_values.h"

#include <climits>
#include <cstdio>
#include <cstring>

int ParseSettingInt(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Testing after each digit keeps value far inside long long, however many digits follow.
        // It suits INT_MIN too: "-2147483648" passes INT_MAX on its last digit and returns INT_MIN
        // here.
        if (value > INT_MAX) return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -value : value);
}

namespace {
// One number of a colour: digits after an optional sign, then the separator.
const char* colorPart(const char* p, int* out) {
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    // ParseSettingInt gives 0 for text without digits, so a missing number is caught here: "1,,3"
    // fails instead of becoming 1,0,3.
    if (*p < '0' || *p > '9') return nullptr;
    *out = ParseSettingInt(start);
    while (*p >= '0' && *p <= '9')
        ++p;
    return p;
}

int clampByte(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
} // namespace

bool ParseSettingColor(const char* text, COLORREF* out) {
    if (!text) return false;
    int rgb[3];
    const char* p = text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            while (*p == ' ' || *p == '\t')
                ++p;
            if (*p++ != ',') return false;
        }
        p = colorPart(p, &rgb[i]);
        if (!p) return false;
    }
    *out = RGB(clampByte(rgb[0]), clampByte(rgb[1]), clampByte(rgb[2]));
    return true;
}

void FormatSettingColor(COLORREF color, char* out, std::size_t size) {
    std::snprintf(out, size, "%d,%d,%d", GetRValue(color), GetGValue(color), GetBValue(color));
}

void AddDirectorySeparator(char* dir, std::size_t size) {
    std::size_t n = strnlen(dir, size);
    if (n == 1 || (n > 0 && dir[n - 1] == '/')) return;
    // A full buffer keeps its text without a separator: with size 4, "abc" stays as it is.
    if (n + 1 < size) {
        dir[n] = '/';
        dir[n + 1] = '\0';
    }
}
