// Device contexts and fonts: what the windows draw with.
//
// A device context paints into the window's back buffer (or into an image
// given by the caller). Text is bytes; the selected font decides which
// character each byte shows (its code page, see codepage.h).
#pragma once
#include "platform/types.h"

#include <cstdint>

class QImage;

// The font description as the settings file stores it: thirteen numbers and
// the face name.
struct LogFont {
    int lfHeight = 0; // < 0: character height in pixels; > 0: cell height
    int lfWidth = 0;  // 0: the face's own width
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 400; // 700 = bold
    int lfItalic = 0;
    int lfUnderline = 0;
    int lfStrikeOut = 0;
    int lfCharSet = 0; // 255: OEM (code page 437)
    int lfOutPrecision = 0;
    int lfClipPrecision = 0;
    int lfQuality = 0;
    int lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

using LOGFONT = LogFont; // the name the shared records use

// Brushes are solid colours here; the windows keep a few each.
struct BrushRec {
    COLORREF color;
};
using HBRUSH = BrushRec*;
HBRUSH CreateSolidBrush(COLORREF color);
void DeleteBrush(HBRUSH brush);
void FillRectBrush(struct DeviceContext* dc, const RECT* rect, HBRUSH brush);

enum : int { FW_NORMAL = 400, FW_BOLD = 700, ANSI_CHARSET = 0, OEM_CHARSET = 255 };

struct TextMetrics {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
};

struct FontRec;
using HFONT = FontRec*;
struct DeviceContext;
using HDC = DeviceContext*;

HFONT CreateFontFrom(const LogFont& lf);
// The code page the face of lf shows its bytes in.
enum class CodePage;
CodePage FaceCodePage(const LogFont& lf);
void DeleteFont(HFONT font);
// The face Qt actually chose (for tests and the font dialog).
const char* FontResolvedFamily(HFONT font);

// A context over the window's back buffer; ReleaseDC marks what was drawn
// for copying to the screen.
HDC GetDC(HWND hwnd);
void ReleaseDC(HWND hwnd, HDC dc);
// For WM_PAINT: a context and the update rectangle (the bounding box of
// what was invalidated), which is validated. Only the invalidated parts go
// to the screen at EndPaint.
HDC BeginPaint(HWND hwnd, RECT* paintRect);
void EndPaint(HWND hwnd, HDC dc);
// Whether a paint's context owes any of rect to the screen (any context
// that is not a paint's owes everything).
bool RectVisible(HDC dc, const RECT* rect);
// A context over an image of the caller's (memory bitmaps, tests).
HDC CreateImageDC(QImage* image);
void DeleteDC(HDC dc);

HFONT SelectFont(HDC dc, HFONT font); // returns the previous font
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
int SetBkMode(HDC dc, int mode);
bool GetTextMetrics(HDC dc, TextMetrics* tm);
// Limits drawing to a rectangle (nullptr: no clipping).
void SetClipRect(HDC dc, const RECT* rect);

enum : unsigned { ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004 };
// Draws bytes at (x, y) = top-left of the text cell. With ETO_OPAQUE the
// rectangle is filled with the background colour first; dx gives each
// character's advance (nullptr: the font's own).
bool ExtTextOut(HDC dc, int x, int y, unsigned options, const RECT* rect, const char* text,
                int count, const int* dx);
bool TextOut(HDC dc, int x, int y, const char* text, int count);
void FillRect(HDC dc, const RECT* rect, COLORREF color);
void InvertRect(HDC dc, const RECT* rect);
void DrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF color);

// A device-independent bitmap as read from a file.
struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight; // > 0: bottom-up rows
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;    // 1, 4, 8 or 24
    std::uint32_t biCompression; // only 0 (uncompressed) is drawn
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);
struct RgbQuad {
    std::uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
// Draws the bitmap at (x, y) in its own size. Rows are padded to 4 bytes.
// bitsSize bounds every read. Returns false for what it cannot draw.
bool DrawDib(HDC dc, int x, int y, const BitmapInfoHeader& header, const RgbQuad* palette,
             int paletteCount, const std::uint8_t* bits, std::size_t bitsSize);

// A part of a bitmap decoded once, for bitmaps painted again and again:
// the pixels of partWidth x partHeight from (partX, partY) of the bitmap,
// top row first. Null for what DrawDib would refuse or an empty part.
struct DecodedDib;
DecodedDib* DecodeDib(const BitmapInfoHeader& header, const RgbQuad* palette, int paletteCount,
                      const std::uint8_t* bits, std::size_t bitsSize, int partX, int partY,
                      int partWidth, int partHeight);
// Draws the decoded part with its top left at (x, y).
void DrawDecodedDib(HDC dc, int x, int y, const DecodedDib* image);
void FreeDecodedDib(DecodedDib* image);

// Frame metrics the window sizing uses (border, caption, menu bar heights).
enum class FrameMetric {
    BorderWidth,
    BorderHeight,
    CaptionHeight,
    MenuHeight,
    ScrollBarWidth,
    ScreenWidth,
    ScreenHeight
};
int GetFrameMetric(FrameMetric which);

// The back buffer of a window, for tests and the widget.
const QImage* WindowBackBuffer(HWND hwnd);
