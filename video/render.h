// Painting the cell buffers: runs of equal attributes drawn with the
// context's fonts and palette into a device context, the display mapping of
// stored characters to glyphs, single-cell writes and blinking.
//
// Everything paints into the window's back buffer through platform/dc.h;
// the widget copies what was drawn to the screen on its next paint, so many
// repaints of one data block cost one screen update.
#pragma once
#include "platform/dc.h"
#include "video/context.h"
#include "video/export.h"

// The character shown for stored ch with attribute a (UK pound, video map,
// DEC and PC line drawing).
ZELVIDEO_API unsigned char DisplayChar(const EmulatorState* es, unsigned char ch, CellAttr a);

// Draws count characters of text at (x, y) in the font and colours of attr.
ZELVIDEO_API int PaintLine(TerminalContext* ctx, HDC hdc, int x, int y, CellAttr attr, int count,
                           const char* text);
// Repaints rows rowFrom .. rowTo - 1, columns colFrom .. colTo - 1 into hdc.
ZELVIDEO_API int RefreshScreen(HWND hwnd, HDC hdc, TerminalContext* ctx, int rowFrom, int rowTo,
                               int colFrom, int colTo);
// Repaints rows rowFrom .. rowTo - 1, columns colFrom .. colTo - 1, hiding
// the caret meanwhile.
ZELVIDEO_API void DoRefresh(TerminalContext* ctx, int rowFrom, int rowTo, int colFrom, int colTo);
// For the window's paint message: the whole screen into hdc.
ZELVIDEO_API int PaintTTY(HWND hwnd, HDC hdc, TerminalContext* ctx);
// The same for rows rowFrom .. rowTo - 1 only.
ZELVIDEO_API int PaintTTYRows(HWND hwnd, HDC hdc, TerminalContext* ctx, int rowFrom, int rowTo);
// The screen rows [*rowFrom, *rowTo) that part of the client area meets.
ZELVIDEO_API void RowsMeeting(const TerminalContext* ctx, const RECT& area, int* rowFrom,
                              int* rowTo);
// Stores ch and attr at the caret cell and paints it at once.
ZELVIDEO_API int WriteScreen(TerminalContext* ctx, unsigned char ch, CellAttr attr);
// One blink step (the main program calls it on timer 4).
ZELVIDEO_API int DoBlinking(TerminalContext* ctx);

// Pixel rectangle of screen cell (row, col).
ZELVIDEO_API RECT CellRect(const TerminalContext* ctx, int row, int col, int count = 1);
