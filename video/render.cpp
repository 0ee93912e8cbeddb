#include "video/render.h"

#include "platform/caret.h"
#include "platform/window.h"

#include <algorithm>
#include <utility>

namespace {

// Longest run PaintLine draws in one call; longer text is drawn in pieces.
constexpr int kMaxRun = 512;
// Reverse-video text on the reverse-video background, as colour nibbles.
constexpr CellAttr kReverseSlots = CellAttr(PALETTE_REVERSE) | CellAttr(PALETTE_REVERSE_BG) << 4;

// A nibble index through the bright rule: 8..15 use entries 16..23.
int Bright(unsigned i) {
    return i <= 7 ? int(i) : int(i) - 8 + PALETTE_ANSI_BRIGHT_FIRST;
}

// Foreground entry of colour f, brightened for bold.
int BoldEntry(int f, bool bold) {
    return bold && f <= 7 ? PALETTE_ANSI_BRIGHT_FIRST + f : f;
}

void ChooseColours(const TerminalContext* ctx, CellAttr a, COLORREF* bg, COLORREF* fg) {
    const EmulatorState* es = ctx->emulator;
    const COLORREF* pal = ctx->palette;
    bool bold = (a & ATTR_BOLD) != 0;
    if ((a & ATTR_GRAPHICS) && es->emulation == EMU_SCO_ANSI) {
        *bg = pal[Bright((a >> 28) & 15)];
        *fg = pal[Bright((a >> 24) & 15)];
    } else if ((a & ATTR_REVERSE) && (es->scoColorFlags & 2)) {
        *bg = pal[Bright((a >> 20) & 15)];
        *fg = pal[BoldEntry(Bright((a >> 16) & 15), bold)];
    } else {
        if (es->scoColorFlags & 1) {
            *bg = pal[Bright((a >> 4) & 15)];
            *fg = pal[BoldEntry(Bright(a & 15), bold)];
        } else {
            *bg = pal[(a >> 4) & 15];
            *fg = pal[BoldEntry(int(a & 15), bold && !es->boldOverride)];
        }
        // The swap option keeps the cell's colours and exchanges them here;
        // a cell already in the reverse-video slots (reverse screen) is not
        // exchanged again.
        if ((a & ATTR_REVERSE) && es->reverseSwapsColors && es->emulation != EMU_SCO_ANSI &&
            (a & 0xFFu) != kReverseSlots)
            std::swap(*bg, *fg);
    }
}

HFONT ChooseFont(const TerminalContext* ctx, CellAttr a) {
    bool underline = (a & ATTR_UNDERLINE) != 0;
    if (a & ATTR_GRAPHICS) {
        if (underline) return ctx->lineDrawUnderlineFont;
        return ctx->emulator->lineDrawMode == 0 ? ctx->lineDrawFont : ctx->normalFont;
    }
    return underline ? ctx->underlineFont : ctx->normalFont;
}

// Every cell advances by exactly one cell width.
const int* CellAdvances(int width) {
    static int dx[kMaxRun];
    static int filled = -1;
    if (filled != width) {
        std::fill(dx, dx + kMaxRun, width);
        filled = width;
    }
    return dx;
}

int TextTop(const TerminalContext* ctx) {
    return ctx->toolbarHeight + ctx->buttonBarHeight;
}

} // namespace

RECT CellRect(const TerminalContext* ctx, int row, int col, int count) {
    int x = col * ctx->charWidth;
    int y = row * ctx->charHeight + TextTop(ctx);
    return RECT{x, y, x + count * ctx->charWidth, y + ctx->charHeight};
}

int PaintLine(TerminalContext* ctx, HDC hdc, int x, int y, CellAttr attr, int count,
              const char* text) {
    if (!hdc || !text || count <= 0) return 1;
    COLORREF bg, fg;
    ChooseColours(ctx, attr, &bg, &fg);
    HFONT font = ChooseFont(ctx, attr);
    if (font) ctx->currentFont = font;
    HFONT previous = SelectFont(hdc, ctx->currentFont);
    SetTextColor(hdc, fg);
    SetBkColor(hdc, bg);
    const int* dx = CellAdvances(ctx->charWidth);
    while (count > 0) {
        int n = std::min(count, kMaxRun);
        // Clipped to its cells: line-drawing shapes reach past the cell so
        // that neighbours join, and must not spill into other rows.
        RECT cells{x, y, x + n * ctx->charWidth, y + ctx->charHeight};
        ExtTextOut(hdc, x, y, ETO_OPAQUE | ETO_CLIPPED, &cells, text, n, dx);
        x += n * ctx->charWidth;
        text += n;
        count -= n;
    }
    ctx->currentFont = ctx->normalFont;
    SelectFont(hdc, previous);
    return 1;
}

int RefreshScreen(HWND, HDC hdc, TerminalContext* ctx, int rowFrom, int rowTo, int colFrom,
                  int colTo) {
    const EmulatorState* es = ctx->emulator;
    if (!hdc || !ctx->chars || !ctx->attrs) return 1;
    rowFrom = std::max(rowFrom, 0);
    rowTo = std::min(rowTo, kLiveRows);
    colFrom = std::max(colFrom, 0);
    colTo = std::min(colTo, kRowStride);
    int offset = std::clamp(es->hScrollOffset, 0, kRowStride - 1);
    int cols = std::min(ctx->cols, kRowStride);
    char run[kRowStride];
    for (int r = rowFrom; r < rowTo; ++r) {
        const unsigned char* chars = ctx->chars + CellIndex(r, 0);
        const CellAttr* attrs = ctx->attrs + CellIndex(r, 0);
        int y = CellRect(ctx, r, 0).top;
        int start = colFrom, length = 0;
        CellAttr runAttr = 0;
        for (int c = colFrom; c < colTo; ++c) {
            int b = offset + c;
            unsigned char ch = ' ';
            CellAttr a = ctx->blankAttr;
            if (b < cols && chars[b] != 0) {
                ch = DisplayChar(es, chars[b], attrs[b]);
                a = attrs[b];
            }
            if (length > 0 && a != runAttr) {
                PaintLine(ctx, hdc, start * ctx->charWidth, y, runAttr, length, run);
                length = 0;
            }
            if (length == 0) {
                start = c;
                runAttr = a;
            }
            run[length++] = char(ch);
        }
        if (length > 0) PaintLine(ctx, hdc, start * ctx->charWidth, y, runAttr, length, run);
    }
    return 1;
}

void DoRefresh(TerminalContext* ctx, int rowFrom, int rowTo, int colFrom, int colTo) {
    if (!ctx->window || rowTo <= rowFrom || colTo <= colFrom) return;
    // With fast scroll a full repaint is owed at the end of the data block
    // once a scroll happened: painting parts of the screen before it is
    // wasted work. The full repaint itself (the whole screen) goes ahead.
    const EmulatorState* es = ctx->emulator;
    bool whole = rowFrom <= 0 && rowTo >= ctx->rows && colFrom <= 0 && colTo >= ctx->cols;
    if (es && es->fastScroll && es->refreshPending && !whole) return;
    // Every window repaints in its paint message, which the platform paces:
    // a burst read as many blocks (and many short runs between escape
    // sequences) costs one repaint per frame, not one per run.
    RECT cells = CellRect(ctx, std::max(rowFrom, 0), std::max(colFrom, 0),
                          std::min(colTo, kRowStride) - std::max(colFrom, 0));
    cells.bottom = CellRect(ctx, std::min(rowTo, kLiveRows) - 1, 0).bottom;
    InvalidateRect(ctx->window, &cells);
}

int PaintTTY(HWND hwnd, HDC hdc, TerminalContext* ctx) {
    return PaintTTYRows(hwnd, hdc, ctx, 0, ctx->rows);
}

int PaintTTYRows(HWND hwnd, HDC hdc, TerminalContext* ctx, int rowFrom, int rowTo) {
    HideCaret(hwnd);
    // A row the paint does not owe (between two changed rows) is on the
    // screen already.
    for (int r = std::max(rowFrom, 0); r < rowTo; ++r) {
        RECT row = CellRect(ctx, r, 0, std::max(ctx->cols, 1));
        if (RectVisible(hdc, &row)) RefreshScreen(hwnd, hdc, ctx, r, r + 1, 0, ctx->cols);
    }
    ShowCaret(hwnd);
    return 1;
}

void RowsMeeting(const TerminalContext* ctx, const RECT& area, int* rowFrom, int* rowTo) {
    int rows = std::clamp(ctx->rows, 0, kLiveRows);
    int h = std::max(ctx->charHeight, 1), top = TextTop(ctx);
    *rowFrom = std::clamp((area.top - top) / h - (area.top < top ? 1 : 0), 0, rows);
    *rowTo = std::clamp((area.bottom - top + h - 1) / h, 0, rows);
    if (area.right <= area.left || area.bottom <= area.top ||
        area.left >= ctx->cols * ctx->charWidth)
        *rowTo = *rowFrom;
}

int WriteScreen(TerminalContext* ctx, unsigned char ch, CellAttr attr) {
    HideCaret(ctx->window);
    int row = ctx->caretRow, col = ctx->caretCol;
    if (row >= 0 && row < std::min(ctx->rows, kLiveRows) && col >= 0 && col < kRowStride) {
        ctx->chars[CellIndex(row, col)] = ch;
        ctx->attrs[CellIndex(row, col)] = attr;
        char text = char(ch);
        HDC dc = GetDC(ctx->window);
        RECT cell = CellRect(ctx, row, col);
        PaintLine(ctx, dc, cell.left, cell.top, attr, 1, &text);
        ReleaseDC(ctx->window, dc);
    }
    ShowCaret(ctx->window);
    return 1;
}
