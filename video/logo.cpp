/*
 * Loads a BMP file into a single heap block, derives a palette from its colour table and paints
 * the part of it that falls inside the window. DoLogo drops the previous logo, reads and checks
 * the file, then fills in the size and palette that LogoPaint relies on. LogoPaint places the
 * picture, clips it to the client area and decodes that part, which stays with the bitmap and
 * serves later paints until the clipped part, mask or background changes. The state lives in the
 * caller's LogoRecord, and CloseLogoDIB releases it.
 */
#include "video/logo.h"

#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr int kMaxColors = 256;
constexpr std::int64_t kMaxSide = 16384;
// A logo larger than this is not a logo.
constexpr std::int64_t kMaxFileSize = 64ll * 1024 * 1024;

// Built byte by byte, so the fields may sit at any alignment and the host's byte order does not
// matter.
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

BitmapInfoHeader ParseInfoHeader(const std::uint8_t* p) {
    BitmapInfoHeader h;
    h.biSize = Le32(p);
    h.biWidth = std::int32_t(Le32(p + 4));
    h.biHeight = std::int32_t(Le32(p + 8));
    h.biPlanes = Le16(p + 12);
    h.biBitCount = Le16(p + 14);
    h.biCompression = Le32(p + 16);
    h.biSizeImage = Le32(p + 20);
    h.biXPelsPerMeter = std::int32_t(Le32(p + 24));
    h.biYPelsPerMeter = std::int32_t(Le32(p + 28));
    h.biClrUsed = Le32(p + 32);
    h.biClrImportant = Le32(p + 36);
    return h;
}

COLORREF ColorOf(const RgbQuad& q) {
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Every matching entry changes, duplicates included. With a colorCount of 0 nothing is replaced,
// so a 24-bit logo without a table keeps its mask pixels as they are.
void ReplaceColor(LogoBitmap* b, COLORREF from, COLORREF to) {
    for (int i = 0; i < b->colorCount; ++i) {
        RgbQuad& q = b->colors[i];
        if (ColorOf(q) != from) continue;
        q.rgbRed = std::uint8_t(GetRValue(to));
        q.rgbGreen = std::uint8_t(GetGValue(to));
        q.rgbBlue = std::uint8_t(GetBValue(to));
    }
}

void BuildPalette(LogoRecord* logo) {
    auto* b = static_cast<LogoBitmap*>(logo->logoBitmap);
    logo->logoWidth = b->header.biWidth;
    // A negative height marks a bitmap stored top row first; the record keeps the positive size
    // for placing and clipping.
    logo->logoHeight = b->header.biHeight < 0 ? -b->header.biHeight : b->header.biHeight;
    delete static_cast<LogoPalette*>(logo->logoPalette);
    logo->logoPalette = nullptr;
    if (b->colorCount <= 0) return;
    auto* p = new LogoPalette{};
    // One extra slot for the background: 256 colours give 257, exactly the size of entries.
    p->count = b->colorCount + 1;
    p->entries[0] = logo->logoBackground;
    for (int i = 0; i < b->colorCount; ++i)
        p->entries[i + 1] = ColorOf(b->colors[i]);
    logo->logoPalette = p;
}

// The bitmap's pixels that land inside a width x height client when its
// top left is at (left, top), in the bitmap's coordinates.
RECT VisiblePart(const LogoRecord* logo, int left, int top, int width, int height) {
    // With a client 800 wide, a logo 1000 wide and left at -100, part runs from 100 to 900. When
    // nothing is visible, right or bottom ends up at or before left or top, which the caller must
    // test.
    RECT part;
    part.left = std::max(0, -left);
    part.top = std::max(0, -top);
    part.right = std::min(logo->logoWidth, width - left);
    part.bottom = std::min(logo->logoHeight, height - top);
    return part;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A null decoded picture never fits, so the first paint after loading always decodes.
bool DecodedFits(const LogoBitmap* b, const LogoRecord* logo, const RECT& part) {
    return b->decoded && SameRect(b->decodedPart, part) && b->decodedMask == logo->logoMask &&
           b->decodedBackground == logo->logoBackground;
}

// Mask pixels are decoded in the background colour; the table is put back
// as it was afterwards.
void Decode(LogoBitmap* b, const LogoRecord* logo, const RECT& part) {
    FreeDecodedDib(b->decoded);
    ReplaceColor(b, logo->logoMask, logo->logoBackground);
    b->decoded = DecodeDib(b->header, b->colors, b->colorCount, b->bits, b->bitsSize, part.left,
                           part.top, part.right - part.left, part.bottom - part.top);
    ReplaceColor(b, logo->logoBackground, logo->logoMask);
    b->decodedPart = part;
    b->decodedMask = logo->logoMask;
    b->decodedBackground = logo->logoBackground;
    b->decodes++;
}

} // namespace

LogoBitmap* ReadLogoBitmap(const std::uint8_t* data, std::size_t size) {
    // 54 bytes cover both headers, so the fixed-offset reads below stay inside the data.
    if (!data || size < kFileHeaderSize + kInfoHeaderSize) return nullptr;
    if (data[0] != 'B' || data[1] != 'M') return nullptr;
    std::uint32_t bitsOffset = Le32(data + 10);
    BitmapInfoHeader h = ParseInfoHeader(data + kFileHeaderSize);
    // Core (OS/2) headers lay the fields out differently: refused.
    if (h.biSize == kCoreHeaderSize || h.biSize < kInfoHeaderSize) return nullptr;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return nullptr;
    // Widened to 64 bits before negating, because the lowest 32-bit height has no positive
    // counterpart.
    std::int64_t width = h.biWidth, rows = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
    if (width <= 0 || rows <= 0 || width > kMaxSide || rows > kMaxSide) return nullptr;
    std::int64_t colors = h.biClrUsed;
    // A zero count means a full table: 16 entries at 4 bits per pixel. At 24 bits it means no
    // table.
    if (colors == 0 && bpp != 24) colors = std::int64_t(1) << bpp;
    if (colors > kMaxColors) return nullptr;
    h.biClrUsed = std::uint32_t(colors);
    std::int64_t imageSize = h.biSizeImage;
    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, rounded up to 32 bytes. The
    // side limits above keep the product well within 64 bits.
    if (imageSize == 0) imageSize = ((bpp * width + 31) / 32) * 4 * rows;
    if (imageSize > kMaxFileSize) return nullptr;
    h.biSizeImage = std::uint32_t(imageSize);
    // The colour table follows the header, whatever its size.
    std::uint64_t tableAt = kFileHeaderSize + std::uint64_t(h.biSize);
    std::uint64_t tableEnd = tableAt + std::uint64_t(colors) * 4;
    std::uint64_t bitsAt = bitsOffset != 0 ? bitsOffset : tableEnd;
    // bitsAt is compared with size before the subtraction, which is unsigned and would otherwise
    // wrap.
    if (tableEnd > size || bitsAt > size || size - bitsAt < std::uint64_t(imageSize))
        return nullptr;
    std::size_t block =
        sizeof(LogoBitmap) + std::size_t(colors) * sizeof(RgbQuad) + std::size_t(imageSize);
    // Header, colours and bits share this block, so colors and bits must never be freed on their
    // own. The zero fill leaves decoded null, as DecodedFits and FreeLogoBitmap need.
    auto* b = static_cast<LogoBitmap*>(std::calloc(1, block));
    if (!b) return nullptr;
    b->header = h;
    b->colorCount = int(colors);
    b->colors = reinterpret_cast<RgbQuad*>(b + 1);
    b->bits = reinterpret_cast<std::uint8_t*>(b->colors + colors);
    b->bitsSize = std::size_t(imageSize);
    std::memcpy(b->colors, data + tableAt, std::size_t(colors) * sizeof(RgbQuad));
    std::memcpy(b->bits, data + bitsAt, std::size_t(imageSize));
    return b;
}

LogoBitmap* ReadLogoBitmapFile(const char* path) {
    std::FILE* f = path && *path ? std::fopen(path, "rb") : nullptr;
    if (!f) return nullptr;
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[32767];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Tested before the append, so the buffer never grows past the limit; a file of exactly 64
        // MiB still passes.
        if (data.size() + n > std::size_t(kMaxFileSize)) {
            std::fclose(f);
            return nullptr;
        }
        data.insert(data.end(), chunk, chunk + n);
    }
    std::fclose(f);
    return ReadLogoBitmap(data.data(), data.size());
}

void FreeLogoBitmap(LogoBitmap* bitmap) {
    // The decoded picture lies outside the block and its pointer inside, so it goes first.
    if (bitmap) FreeDecodedDib(bitmap->decoded);
    std::free(bitmap);
}

int DoLogo(HWND, LogoRecord* logo) {
    if (!logo) return 0;
    // The old logo goes before the new one is read, so a failed load leaves none to paint.
    CloseLogoDIB(logo);
    // logoFile may fill all its bytes without a terminator; the copy has room to add one.
    char path[sizeof logo->logoFile + 1];
    std::memcpy(path, logo->logoFile, sizeof logo->logoFile);
    path[sizeof logo->logoFile] = 0;
    LogoBitmap* b = ReadLogoBitmapFile(path);
    if (!b) return 0;
    logo->logoBitmap = b;
    BuildPalette(logo);
    return 1;
}

int LogoPaint(HWND hwnd, HDC hdc, LogoRecord* logo, int topInset, int bottomInset) {
    if (!logo || !logo->logoBitmap || !hdc) return 0;
    auto* b = static_cast<LogoBitmap*>(logo->logoBitmap);
    if (logo->logoPalette) BuildPalette(logo); // the background may have changed
    RECT client = GetClientRect(hwnd);
    int width = client.right - client.left, height = client.bottom - client.top;
    // A 200 pixel logo in an 800 pixel client starts at 300. One wider than the client gets a
    // negative start, which VisiblePart clips.
    int x = logo->logoX > 0 ? logo->logoX : (width - logo->logoWidth) / 2;
    int y =
        logo->logoY > 0 ? logo->logoY : (height - topInset - bottomInset - logo->logoHeight) / 2;
    int left = x, top = topInset + y;
    // Only what falls inside the window is decoded: a huge logo costs the
    // window's pixels, not its own.
    RECT part = VisiblePart(logo, left, top, width, height);
    // A logo wholly outside the window counts as painted, and Decode is never handed an empty
    // part.
    if (part.right <= part.left || part.bottom <= part.top) return 1;
    if (!DecodedFits(b, logo, part)) Decode(b, logo, part);
    // The decoded picture begins at the part's corner, not the logo's, hence the offset: left -100
    // with part.left 100 draws at 0.
    DrawDecodedDib(hdc, left + part.left, top + part.top, b->decoded);
    return 1;
}

int CloseLogoDIB(LogoRecord* logo) {
    if (!logo) return 0;
    FreeLogoBitmap(static_cast<LogoBitmap*>(logo->logoBitmap));
    delete static_cast<LogoPalette*>(logo->logoPalette);
    // Cleared so that a second close, or a paint after closing, finds nothing to use.
    logo->logoBitmap = nullptr;
    logo->logoPalette = nullptr;
    return 1;
}
