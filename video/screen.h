// Primitive screen operations every command set is built from. All act on
// the live buffers (chars, attrs) and keep every index inside the 51 x 132
// buffers whatever the host sent.
#pragma once
#include "video/context.h"

#include <climits>

// Host counts reach INT_MAX; sums of them saturate instead of overflowing.
inline int SatAdd(int a, int b) {
    long long s = static_cast<long long>(a) + b;
    return s > INT_MAX ? INT_MAX : (s < INT_MIN ? INT_MIN : static_cast<int>(s));
}
// A count parameter: 1 when absent or below 1.
inline int CountParam(int p) {
    return p < 1 ? 1 : p;
}

// Emulations whose clearing and erasing use the current attribute.
inline bool UsesCurrentAttr(const EmulatorState* es) {
    return es->emulation >= EMU_ANSI_BBS && es->emulation <= EMU_SCO_ANSI;
}

// Rows of the buffer a cursor row may touch: never past the caret row.
// Inline: it runs for every printable run.
inline int ScreenRowOf(const TerminalContext* ctx, int row) {
    int last = (ctx->rows < kLiveRows ? ctx->rows : kLiveRows) - 1;
    if (last < 0) last = 0;
    return row < 0 ? 0 : (row > last ? last : row);
}

void RepaintRows(TerminalContext* ctx, int rowFrom, int rowTo, int colFrom, int colTo);
// Tells the window the rows marked inside a data block, and the caret.
void ShowRowDamage(TerminalContext* ctx);
void RepaintAll(TerminalContext* ctx);
// Full repaint after a scroll, or only owed for the end of the block.
void RepaintAfterScroll(TerminalContext* ctx);

void MoveCursor(TerminalContext* ctx, int row, int col);
void CaretFollows(TerminalContext* ctx);
void EraseRect(TerminalContext* ctx, int r1, int c1, int r2, int c2, CellAttr a);
void SelectiveEraseRect(TerminalContext* ctx, int r1, int c1, int r2, int c2, CellAttr a);
void IndexLine(TerminalContext* ctx);
void ReverseIndex(TerminalContext* ctx);
void ScrollUp(TerminalContext* ctx);
void InsertLines(TerminalContext* ctx, int row, int n);
void DeleteLines(TerminalContext* ctx, int row, int n);
void CarriageReturn(TerminalContext* ctx);
void Backspace(TerminalContext* ctx);
void Tab(TerminalContext* ctx);
void InsertCharAtCursor(TerminalContext* ctx);
void SaveCursor(TerminalContext* ctx);
void RestoreCursor(TerminalContext* ctx);
// Line feed, vertical tab, form feed: index, then return when forceCr.
void LineFeed(TerminalContext* ctx);
// Writes one byte with attr through the normal character path.
void WriteChar(TerminalContext* ctx, unsigned char b);
