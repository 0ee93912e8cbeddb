// The logo bitmap the main window shows while no session is connected: read
// from a BMP file with its colour table, painted centred (or at a set place)
// with the mask colour drawn in the screen background.
#pragma once
#include "platform/dc.h"
#include "video/export.h"

#include <cstddef>
#include <cstdint>

// The logo member of the session record; the library reads and writes it.
struct LogoRecord {
    COLORREF logoBackground; // drawn in place of the mask colour; palette entry 0
    COLORREF logoMask;       // MASK
    void* logoBitmap;        // LogoBitmap, null when not loaded
    void* logoPalette;       // LogoPalette, null for bitmaps without a colour table
    int logoWidth;
    int logoHeight;
    int logoX; // Logox; 0 or less centres
    int logoY; // Logoy; 0 or less centres
    int logoShown;
    char logoFile[256]; // LOGO
};

// The packed bitmap behind logoBitmap: header, colour table, bits.
struct LogoBitmap {
    BitmapInfoHeader header;
    int colorCount;
    RgbQuad* colors; // colorCount entries, inside the block
    std::uint8_t* bits;
    std::size_t bitsSize;
    // The part the window shows, decoded once for the paints that follow;
    // decoded again only when the part or the colours change.
    DecodedDib* decoded;
    RECT decodedPart;
    COLORREF decodedMask;
    COLORREF decodedBackground;
    int decodes; // how often the bits were decoded
};

// The palette behind logoPalette: logoBackground first, then the bitmap's
// colours.
struct LogoPalette {
    int count;
    COLORREF entries[257];
};

// Reads a bitmap from a BMP file image in memory (header checks included).
// Returns null when the data is refused. Free with FreeLogoBitmap.
ZELVIDEO_API LogoBitmap* ReadLogoBitmap(const std::uint8_t* data, std::size_t size);
// The same from a file.
ZELVIDEO_API LogoBitmap* ReadLogoBitmapFile(const char* path);
ZELVIDEO_API void FreeLogoBitmap(LogoBitmap* bitmap);

// Loads logoFile and builds the palette.
ZELVIDEO_API int DoLogo(HWND hwnd, LogoRecord* logo);
// Paints the logo into the client area between the two insets.
ZELVIDEO_API int LogoPaint(HWND hwnd, HDC hdc, LogoRecord* logo, int topInset, int bottomInset);
// Frees the bitmap and the palette.
ZELVIDEO_API int CloseLogoDIB(LogoRecord* logo);
