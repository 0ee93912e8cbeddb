// The fonts derived from the host font: the screen's normal fonts and cell,
// double width and height, and the line-drawing fonts.
#pragma once
#include "platform/dc.h"

struct TerminalContext;

// The line-drawing font for a host font and its measured cell. Cells of
// 12x23, 9x16, 9x18 and 15x30 take the OEM line-drawing face; an 8x16 cell
// keeps decfnt 9 pixels wide (its glyphs join across the ninth column).
LogFont LineDrawFontFor(const LogFont& host, int trueType, int cellWidth, int cellHeight);

// Builds every derived font of the window from its host font (logFont).
void DeriveFonts(TerminalContext* ctx);
