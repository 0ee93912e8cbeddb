/*
 * Turns XPM text into the pixels of a StatusPicture. ParseXpm reads the size line, collects the
 * colour lines in a table, then looks up each pixel's key there and writes its colour. The counts
 * are checked against the limits and lineCount before the lines they cover are read. A false
 * result can leave the picture partly filled, since rows are checked as they are written.
 */
#include "statbar/xpm.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kMaxColors = 64;

// The key has no closing NUL, and with one character per pixel its second byte is unset, so keys
// are compared over cpp bytes only.
struct XpmColor {
    char key[2];
    COLORREF color;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseColorValue(const char* v, COLORREF transparent, COLORREF* out) {
    if (strncasecmp(v, "None", 4) == 0) {
        *out = transparent;
        return true;
    }
    if (v[0] != '#') return false;
    int d[6];
    // Stops at the first character that is not a hex digit, so a short value is not read past its
    // NUL. "#FF8000" gives RGB(255, 128, 0).
    for (int i = 0; i < 6; ++i)
        if ((d[i] = hexDigit(v[1 + i])) < 0) return false;
    *out = RGB(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]);
    return true;
}

// "<key> c <value>": the key is cpp characters, then white space.
bool parseColorLine(const char* line, int cpp, COLORREF transparent, XpmColor* out) {
    if (std::strlen(line) < size_t(cpp) + 3) return false;
    // The key is taken by length, not split at white space, because a space can itself be a key.
    std::memcpy(out->key, line, size_t(cpp));
    const char* p = line + cpp;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != 'c' || (p[1] != ' ' && p[1] != '\t')) return false;
    p += 2;
    while (*p == ' ' || *p == '\t')
        ++p;
    return parseColorValue(p, transparent, &out->color);
}

const XpmColor* findColor(const XpmColor* colors, int n, const char* key, int cpp) {
    for (int i = 0; i < n; ++i)
        if (std::memcmp(colors[i].key, key, size_t(cpp)) == 0) return &colors[i];
    return nullptr;
}

void setHeader(StatusPicture* out, int w, int h) {
    BitmapInfoHeader& hd = out->header;
    std::memset(&hd, 0, sizeof hd);
    hd.biSize = sizeof hd;
    hd.biWidth = w;
    // A negative height marks the rows as running from top to bottom.
    hd.biHeight = -h;
    hd.biPlanes = 1;
    hd.biBitCount = 24;
    hd.biSizeImage = std::uint32_t((w * 3 + 3) / 4 * 4 * h);
}

} // namespace

bool ParseXpm(const char* const* lines, int lineCount, COLORREF transparent, StatusPicture* out) {
    if (!lines || !out || lineCount < 1 || !lines[0]) return false;
    int w = 0, h = 0, ncolors = 0, cpp = 0;
    if (std::sscanf(lines[0], "%d %d %d %d", &w, &h, &ncolors, &cpp) != 4) return false;
    if (w < 1 || h < 1 || w > STATBAR_PIC_MAX_WIDTH || h > STATBAR_PIC_MAX_HEIGHT) return false;
    if (ncolors < 1 || ncolors > kMaxColors || cpp < 1 || cpp > 2) return false;
    if (lineCount < 1 + ncolors + h) return false;
    XpmColor colors[kMaxColors];
    for (int i = 0; i < ncolors; ++i)
        if (!lines[1 + i] || !parseColorLine(lines[1 + i], cpp, transparent, &colors[i]))
            return false;
    std::memset(out->bits, 0, sizeof out->bits);
    setHeader(out, w, h);
    // Rows are padded to 4 bytes: 5 pixels take 15 bytes and a stride of 16.
    const int stride = (w * 3 + 3) / 4 * 4;
    for (int y = 0; y < h; ++y) {
        const char* row = lines[1 + ncolors + y];
        // The exact length keeps each key read below inside the row.
        if (!row || std::strlen(row) != size_t(w * cpp)) return false;
        std::uint8_t* px = out->bits + stride * y;
        for (int x = 0; x < w; ++x, px += 3) {
            const XpmColor* c = findColor(colors, ncolors, row + x * cpp, cpp);
            if (!c) return false;
            // 24-bit bitmaps store blue first, then green and red.
            px[0] = std::uint8_t(GetBValue(c->color));
            px[1] = std::uint8_t(GetGValue(c->color));
            px[2] = std::uint8_t(GetRValue(c->color));
        }
    }
    return true;
}
