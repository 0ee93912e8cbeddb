// The fonts derived from the host font: the screen's normal fonts and cell,
// double width and height, and the line-drawing fonts.
#pragma once
#include "platform/dc.h"

struct TerminalContext;

// The line-drawing font (decfnt) for a host font and its measured cell; an
// 8x16 cell takes it 9 pixels wide (its glyphs join across the ninth column).
LogFont LineDrawFontFor(const LogFont& host, int trueType, int cellWidth, int cellHeight);

// Builds every derived font of the window from its host font (logFont).
void DeriveFonts(TerminalContext* ctx);
// Only the line-drawing fonts for the current cell, with lineDrawMode and
// poundLatin1 (after CreateTTYInfo, before any font change).
void DeriveLineDrawFonts(TerminalContext* ctx);
