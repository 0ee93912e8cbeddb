// Characters of a UTF-8 host in the cells: each character becomes a byte
// the cells already know how to draw, a Windows-1252 (or, with a PC face,
// code page 437) character in the terminal font, or a character of the
// line-drawing face: the DEC letters, Latin-1 at 0xA0-0xFF, the rest of
// Windows-1252 at 0x01-0x1B and the extra shapes at 0x80-0x9F. What neither
// has shows as the face's U+FFFD stand-in.
#pragma once
#include "video/context.h"
#include "video/export.h"

struct CellGlyph {
    unsigned char ch;
    bool lineDrawing; // drawn with the line-drawing face (ATTR_GRAPHICS)
};

// Cells a character takes on the host's screen: 0 for combining marks and
// other zero-width characters, 2 for East Asian wide ones, else 1.
int CharCells(char32_t c);
// The cell byte for c with the context's terminal font.
CellGlyph GlyphForChar(const TerminalContext* ctx, char32_t c);
// The line-drawing face's stand-in for what cannot be shown.
CellGlyph StandInGlyph();
// The character a cell shows, for copying and saving as UTF-8: the video
// map applied as on the screen, 0 as a space.
ZELVIDEO_API char32_t CellCodePoint(const TerminalContext* ctx, unsigned char ch, CellAttr attr);

// The extra line-drawing shapes: the character at each byte from 0x80.
constexpr int kExtraShapeFirst = 0x80;
constexpr int kExtraShapeCount = 32;
extern const char32_t kExtraShapes[kExtraShapeCount];
// Windows-1252's own characters, at bytes from 0x01 of that face.
constexpr int kWindowsOnlyFirst = 0x01;
constexpr int kWindowsOnlyCount = 27;
extern const char32_t kWindowsOnly[kWindowsOnlyCount];
