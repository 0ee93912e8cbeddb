/*
 * Keeps the window's caret at the screen cell recorded in caretRow and caretCol. Moves go through
 * PlaceCaret, which records the cell first and then moves the caret, or, while a data block is
 * running, only sets caretOwed so that ShowOwedCaret can show the final cell. While connected,
 * gaining focus creates the caret and losing it destroys it.
 */
#include "video/caret.h"
#include "video/window_services.h"
#include "video/zelvideo.h"

namespace {

int CaretX(const TerminalContext* ctx, int col) {
    return ctx->charWidth * col;
}

int CaretY(const TerminalContext* ctx, int row) {
    int y = row * ctx->charHeight + ctx->toolbarHeight + ctx->buttonBarHeight;
    // A block caret starts at the cell's top, the 2-pixel one 4 pixels above its bottom: with
    // charHeight 16 and no bars, row 2 gives 32 or 44.
    return ctx->blockCursor ? y : y + ctx->charHeight - 4;
}

void MoveCaretToCell(TerminalContext* ctx) {
    int x = CaretX(ctx, ctx->caretCol);
    int y = CaretY(ctx, ctx->caretRow);
    if (ctx->caretVisible && x >= 0 && y >= 0 && ctx->hasFocus) WsSetCaretPos(ctx->window, x, y);
}

// Inside a block of host data the caret is moved once, at its end.
void PlaceCaret(TerminalContext* ctx, int row, int col) {
    if (row > ctx->rows - 1) row = ctx->rows - 1;
    ctx->caretRow = row;
    ctx->caretCol = col;
    if (ctx->emulator && ctx->emulator->dataDepth > 0) {
        ctx->emulator->caretOwed = 1;
        return;
    }
    MoveCaretToCell(ctx);
}

} // namespace

void ShowOwedCaret(TerminalContext* ctx) {
    MoveCaretToCell(ctx);
}

int CreateTheCurser(HWND hwnd, TerminalContext* ctx) {
    WsCreateCaret(hwnd, ctx->charWidth, ctx->blockCursor ? ctx->charHeight : 2);
    if (ctx->caretVisible) WsShowCaret(hwnd);
    return 1;
}

// The comparison is made before clamping, so an off-screen request moves
// the caret again every time.
int SetTheCursor(TerminalContext* ctx, int row, int col) {
    if (row != ctx->caretRow || col != ctx->caretCol) PlaceCaret(ctx, row, col);
    return 1;
}

void CaretFollowCursor(TerminalContext* ctx, int row, int col) {
    if (ctx->connected) PlaceCaret(ctx, row, col);
}

int SetEmulatorCursor(TerminalContext* ctx, int row, int col) {
    CaretFollowCursor(ctx, row, col);
    return 1;
}

int SetTTYFocus(HWND hwnd, TerminalContext* ctx) {
    int row = ctx->caretRow;
    int col = ctx->caretCol;
    ctx->hasFocus = 1;
    if (ctx->connected) {
        CreateTheCurser(hwnd, ctx);
        // No real cell is (-1, -1), so SetTheCursor sees a change and positions the new caret;
        // with the old values left in place it would compare equal and do nothing.
        ctx->caretRow = ctx->caretCol = -1;
        if (ctx->caretVisible) SetTheCursor(ctx, row, col);
    }
    return 1;
}

int KillTTYFocus(HWND hwnd, TerminalContext* ctx) {
    ctx->hasFocus = 0;
    if (ctx->connected) {
        WsHideCaret(hwnd);
        WsDestroyCaret(hwnd);
    }
    return 1;
}

void CaretShow(TerminalContext* ctx, bool show) {
    if (!ctx->window) return;
    if (show)
        WsShowCaret(ctx->window);
    else
        WsHideCaret(ctx->window);
}

int ToggleCursor(TerminalContext* ctx, int show) {
    CaretShow(ctx, show != 0);
    return 1;
}
