/*
 * Carries out the terminal's screen operations on the cell buffers: writing characters, moving the
 * cursor, scrolling, erasing, and inserting or deleting lines. Erase and line operations report
 * their rows to RepaintRows, which refreshes at once outside a data block and only sets bits in
 * dirtyRows inside one. ShowRowDamage later turns those bits into repaints and shows an owed
 * caret. The cursor may rest one past the last column, a pending wrap that WriteChar resolves
 * before it stores anything. Throughout, marginTop is inclusive and marginBottom exclusive.
 */
#include "video/screen.h"

#include "video/caret.h"
#include "video/render.h"
#include "video/scrollback.h"
#include "video/window_services.h"
#include "video/xterm.h"
#include "video/zelvideo.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Rows a scroll or erase may touch: the buffers hold kLiveRows rows.
int ClampRow(int row) {
    return std::clamp(row, 0, kLiveRows - 1);
}
int ClampCol(int col) {
    return std::clamp(col, 0, kRowStride - 1);
}

// Both c1 and c2 are inclusive, and nothing is checked here: callers must pass a row and columns
// inside the buffer with c1 <= c2.
void FillRow(TerminalContext* ctx, int row, int c1, int c2, unsigned char ch, CellAttr a) {
    int base = CellIndex(row, 0);
    std::memset(ctx->chars + base + c1, ch, size_t(c2 - c1 + 1));
    std::fill(ctx->attrs + base + c1, ctx->attrs + base + c2 + 1, a);
}

// Moves rows [from, from + count) to start at row to; the ranges may overlap.
void MoveRows(TerminalContext* ctx, int to, int from, int count) {
    if (count <= 0 || to == from) return;
    // Rows are contiguous, kRowStride cells each, so one memmove shifts the whole block and copes
    // with overlap in either direction.
    std::memmove(ctx->chars + CellIndex(to, 0), ctx->chars + CellIndex(from, 0),
                 size_t(count) * kRowStride);
    std::memmove(ctx->attrs + CellIndex(to, 0), ctx->attrs + CellIndex(from, 0),
                 size_t(count) * kRowStride * sizeof(CellAttr));
}

} // namespace

// A terminal with no window (tools, tests) has nothing to repaint. Inside
// a block of host data the rows are only marked: the window is told once.
void RepaintRows(TerminalContext* ctx, int rowFrom, int rowTo, int colFrom, int colTo) {
    if (!ctx->window) return;
    EmulatorState* es = ctx->emulator;
    if (es->dataDepth <= 0) {
        DoRefresh(ctx, rowFrom, rowTo, colFrom, colTo);
        return;
    }
    rowFrom = std::max(rowFrom, 0);
    rowTo = std::min(rowTo, kLiveRows);
    if (rowTo <= rowFrom || colTo <= colFrom) return;
    // Shifting a 64-bit value by 64 is undefined, hence the separate case. For rows 2 to 4, rowTo
    // is 5: below is binary 11111, and removing the bits under rowFrom leaves 11100. Columns are
    // not recorded, so a marked row is later repainted in full.
    std::uint64_t below = rowTo >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << rowTo) - 1;
    es->dirtyRows |= below & ~((std::uint64_t(1) << rowFrom) - 1);
}

void ShowRowDamage(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    // The marks are taken and cleared in one step, so rows marked from here on belong to the next
    // call.
    std::uint64_t rows = std::exchange(es->dirtyRows, 0);
    if (ctx->window) {
        for (int r = 0; rows != 0 && r < kLiveRows;) {
            if (!(rows >> r & 1)) {
                ++r;
                continue;
            }
            int end = r;
            // Neighbouring marked rows are joined into one refresh: bits 2, 3, 4 and 9 give the
            // ranges 2 to 5 and 9 to 10, ends exclusive.
            while (end < kLiveRows && (rows >> end & 1))
                ++end;
            DoRefresh(ctx, r, end, 0, ctx->cols);
            r = end;
        }
    }
    if (std::exchange(es->caretOwed, 0)) ShowOwedCaret(ctx);
}

void RepaintAll(TerminalContext* ctx) {
    RepaintRows(ctx, 0, ctx->rows, 0, ctx->cols);
}

// With fast scroll only a flag is set, and while it stands DoRefresh skips every repaint smaller
// than the whole screen.
void RepaintAfterScroll(TerminalContext* ctx) {
    if (ctx->emulator->fastScroll)
        ctx->emulator->refreshPending = 1;
    else
        RepaintAll(ctx);
}

void CaretFollows(TerminalContext* ctx) {
    CaretFollowCursor(ctx, ctx->emulator->curRow, ctx->emulator->curCol);
}

void MoveCursor(TerminalContext* ctx, int row, int col) {
    EmulatorState* es = ctx->emulator;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // An explicit move therefore never leaves the cursor in the pending-wrap column.
    es->curCol = std::clamp(col, 0, std::max(es->activeCols - 1, 0));
    es->curRow = std::clamp(row, 0, std::max(es->maxRows - 1, 0));
    CaretFollows(ctx);
}

void EraseRect(TerminalContext* ctx, int r1, int c1, int r2, int c2, CellAttr a) {
    EmulatorState* es = ctx->emulator;
    // Some settings make an erase use the current rendition, whatever the caller passed.
    if (UsesCurrentAttr(es)) a = es->attr;
    r1 = ClampRow(r1), r2 = ClampRow(r2), c1 = ClampCol(c1), c2 = ClampCol(c2);
    if (r2 < r1 || c2 < c1) return;
    for (int r = r1; r <= r2; ++r)
        FillRow(ctx, r, c1, c2, ' ', a);
    RepaintRows(ctx, r1, r2 + 1, c1, c2 + 1);
}

void SelectiveEraseRect(TerminalContext* ctx, int r1, int c1, int r2, int c2, CellAttr a) {
    r1 = ClampRow(r1), r2 = ClampRow(r2), c1 = ClampCol(c1), c2 = ClampCol(c2);
    if (r2 < r1 || c2 < c1) return;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            int i = CellIndex(r, c);
            // Protected cells keep both character and attribute. Unlike EraseRect, the caller's
            // attribute is used as given.
            if (ctx->attrs[i] & ATTR_PROTECTED) continue;
            ctx->chars[i] = ' ';
            ctx->attrs[i] = a;
        }
    }
    RepaintRows(ctx, r1, r2 + 1, c1, c2 + 1);
}

void ScrollUp(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    CellAttr source =
        (es->emulation == EMU_ANSI_BBS || es->emulation == EMU_ANSI) ? es->attr : es->normalAttr;
    // The mask keeps just the two colour nibbles, so bold, underline or reverse do not spread into
    // the new row.
    CellAttr blank = BackColorErase(es, source & 0xFF);
    int top = 0;
    int bottom = ctx->rows;
    if (!(es->marginTop == 0 && es->marginBottom == ctx->rows)) {
        top = es->marginTop;
        bottom = es->marginBottom;
    }
    bottom = std::min(bottom, kLiveRows);
    top = std::max(top, 0);
    // This runs before the move, while the region's top row has not yet been overwritten.
    AppendScrollbackLine(ctx);
    if (top < bottom) {
        // With top 5 and bottom 10, the four rows 6 to 9 move to 5 to 8 and row 9 is blanked.
        MoveRows(ctx, top, top + 1, bottom - top - 1);
        FillRow(ctx, bottom - 1, 0, kRowStride - 1, ' ', blank);
    }
    ctx->scrollPos = SatAdd(ctx->scrollPos, 1);
    WsSetScrollPos(ctx->window, SB_VERT, ctx->scrollPos, true);
    RepaintAfterScroll(ctx);
}

void IndexLine(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    // This emulation does not scroll at the bottom: it clears the screen and starts again at row
    // 0.
    if (es->emulationBase == EMU_VORIZU && es->curRow >= es->marginBottom) {
        es->curRow = 0;
        ClearTheScreen(ctx);
        CaretFollows(ctx);
        return;
    }
    int savedBottom = es->marginBottom;
    // A cursor below the region uses the screen's end as its limit for this one step. With
    // marginBottom 20, maxRows 24 and the cursor on row 21, the limit becomes 24 and the cursor
    // moves to row 22. The real margin is put back below.
    if (es->curRow > es->marginBottom - 1) es->marginBottom = es->maxRows;
    if (es->curRow < es->marginBottom - 1) {
        AppendScrollbackLine(ctx);
        es->curRow++;
    } else {
        ScrollUp(ctx);
    }
    es->marginBottom = savedBottom;
    CaretFollows(ctx);
}

void InsertLines(TerminalContext* ctx, int row, int n) {
    EmulatorState* es = ctx->emulator;
    int bottom = std::min(es->marginBottom, kLiveRows);
    // The sum is done in 64 bits so that a huge n cannot overflow. A count that does not fit is
    // ignored, not shortened: with bottom 24 and row 20, n = 4 works and n = 5 does nothing.
    if (row < 0 || static_cast<long long>(bottom) - row - n < 0) return;
    // For row 5, n = 2 and bottom 24, the 17 rows 5 to 21 move to 7 to 23, and the old rows 22 and
    // 23 are lost.
    MoveRows(ctx, row + n, row, bottom - n - row);
    // Empty cells are drawn in the blank rendition whatever their own, so
    // rows in another background are opened as spaces.
    CellAttr fill = BackColorErase(es, ctx->blankAttr);
    unsigned char blank = fill == ctx->blankAttr ? 0 : ' ';
    for (int r = row; r < row + n; ++r)
        FillRow(ctx, r, 0, kRowStride - 1, blank, fill);
    RepaintRows(ctx, row, bottom, 0, ctx->cols);
}

void DeleteLines(TerminalContext* ctx, int row, int n) {
    EmulatorState* es = ctx->emulator;
    if (row >= es->marginBottom) return;
    // After the region is blank every further scroll only adds a blank row
    // to the scrollback; once the scrollback is all blank nothing changes.
    long long useful = static_cast<long long>(es->marginBottom) - row + es->scrollbackCapacity;
    // With marginBottom 24, row 20 and a capacity of 1000, at most 1004 scrolls run, however large
    // the host's count is.
    n = static_cast<int>(std::min<long long>(n, std::max(useful, 0LL)));
    int savedTop = es->marginTop;
    // Deleting is scrolling a region that starts at row, so ScrollUp needs the top margin moved
    // there for the loop and restored afterwards.
    es->marginTop = row;
    for (int i = 0; i < n; ++i)
        ScrollUp(ctx);
    es->marginTop = savedTop;
}

void ReverseIndex(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    es->curRow--;
    // On the top margin the cursor stays put and the region moves down one row, dropping its last.
    if (es->curRow < es->marginTop) {
        es->curRow = es->marginTop;
        InsertLines(ctx, es->marginTop, 1);
    }
    CaretFollows(ctx);
}

void CarriageReturn(TerminalContext* ctx) {
    ctx->emulator->curCol = 0;
    CaretFollows(ctx);
}

void Backspace(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    if (es->curCol > 0) {
        es->curCol--;
    } else if (es->curRow > 0) {
        es->curRow--;
        // From column 0 the cursor steps back to the end of the previous row; at the top left
        // corner nothing happens.
        es->curCol = std::max(es->activeCols - 1, 0);
    } else {
        return;
    }
    CaretFollows(ctx);
}

void Tab(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    int limit = std::min(es->activeCols, kRowStride);
    // The search starts right of the cursor, so a stop under it is not found again. If no stop
    // follows, the cursor does not move.
    for (int c = std::max(es->curCol + 1, 0); c < limit; ++c) {
        if (es->tabStops[c] == 'x') {
            es->curCol = c;
            CaretFollows(ctx);
            return;
        }
    }
}

void InsertCharAtCursor(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    int end = std::min(es->activeCols, kRowStride);
    int col = es->curCol;
    if (col < 0 || col >= end) return;
    int base = CellIndex(ScreenRowOf(ctx, es->curRow), 0);
    // The last cell drops off the row: with end 80 and col 77, cells 77 and 78 move to 78 and 79.
    // The cursor cell keeps its old content until WriteChar overwrites it.
    std::memmove(ctx->chars + base + col + 1, ctx->chars + base + col, size_t(end - col - 1));
    std::memmove(ctx->attrs + base + col + 1, ctx->attrs + base + col,
                 size_t(end - col - 1) * sizeof(CellAttr));
    int row = ScreenRowOf(ctx, es->curRow);
    RepaintRows(ctx, row, row + 1, col, end);
}

void SaveCursor(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    es->savedCol = es->curCol;
    es->savedRow = es->curRow;
    es->savedAttr = es->attr;
}

void RestoreCursor(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    // The column returns unclamped, so a pending wrap that was saved (column 80 of 80) is pending
    // again.
    es->curCol = es->savedCol;
    es->curRow = es->savedRow;
    es->attr = es->savedAttr;
    CaretFollows(ctx);
}

void LineFeed(TerminalContext* ctx) {
    IndexLine(ctx);
    if (ctx->emulator->forceCr) CarriageReturn(ctx);
}

namespace {

// A pending wrap (the cursor just past the last column) is resolved before
// the next character; without autowrap the last column is overwritten.
void ResolvePendingWrap(TerminalContext* ctx) {
    EmulatorState* es = ctx->emulator;
    if (es->curCol < es->activeCols) return;
    if (es->wrapMode) {
        int row = ScreenRowOf(ctx, es->curRow);
        // WriteChar stores cells without repainting them, so the finished row is reported here,
        // before IndexLine can scroll it elsewhere.
        RepaintRows(ctx, row, row + 1, 0, es->activeCols);
        IndexLine(ctx);
        es->curCol = 0;
    } else {
        es->curCol = es->activeCols - 1;
    }
}

} // namespace

void WriteChar(TerminalContext* ctx, unsigned char b) {
    EmulatorState* es = ctx->emulator;
    if (es->insertMode) InsertCharAtCursor(ctx);
    // SCO-ANSI wraps right after the last column; a cursor left beyond the
    // row by a restore is resolved first there too, so no write leaves it.
    ResolvePendingWrap(ctx);
    if (es->curCol < 0) es->curCol = 0;
    int i = CellIndex(ScreenRowOf(ctx, es->curRow), std::min(es->curCol, kRowStride - 1));
    ctx->chars[i] = b;
    ctx->attrs[i] = es->attr;
    ctx->caretCol = es->curCol;
    // In an 80-column row, writing column 79 leaves curCol at 80, the pending wrap. Outside
    // SCO-ANSI it stays there until the next character, so a full last row does not scroll early.
    es->curCol++;
    if (es->emulation == EMU_SCO_ANSI) ResolvePendingWrap(ctx);
}
