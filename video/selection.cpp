/*
 * Keeps the selection bit in the cell attributes in step with the inverted pixels on screen, and
 * turns the selected cells into clipboard text. A drag splits the screen into the part before,
 * inside and after the span, and Selector touches just the cells whose state changes. Since a
 * repaint draws over the inversion, the reset functions invert again from the bits without
 * altering them. Copying reads the text from the bits first and clears them last.
 */
#include "video/selection.h"

#include "platform/caret.h"
#include "platform/clipboard.h"
#include "platform/window.h"
#include "video/render.h"
#include <string>

#include <algorithm>
#include <vector>

namespace {

// Counts whole 132-cell rows whatever ctx->cols is, so cell numbers are also indexes into chars
// and attrs.
int TotalCells(const TerminalContext* ctx) {
    return std::clamp(ctx->rows, 0, kLiveRows) * kRowStride;
}

RECT CellOf(const TerminalContext* ctx, int n) {
    return CellRect(ctx, n / kRowStride, n % kRowStride);
}

// One drag update: inverts cells whose state changes.
struct Selector {
    TerminalContext* ctx;
    HDC hdc;
    int total;
    bool any; // a cell is selected by this update

    // Bit and pixels change together, and a selected cell is skipped because a second inversion
    // would show it plain again. A cell holding 0 is refused unless countsAsText is set.
    void Select(int n, bool countsAsText) {
        if (n < 0 || n >= total) return;
        CellAttr& a = ctx->attrs[n];
        if (!(a & ATTR_SELECTED) && (ctx->chars[n] != 0 || countsAsText)) {
            RECT r = CellOf(ctx, n);
            InvertRect(hdc, &r);
            a |= ATTR_SELECTED;
        }
        if (a & ATTR_SELECTED) any = true;
    }
    void Unselect(int n) {
        CellAttr& a = ctx->attrs[n];
        if (!(a & ATTR_SELECTED)) return;
        RECT r = CellOf(ctx, n);
        InvertRect(hdc, &r);
        a &= ~CellAttr(ATTR_SELECTED);
    }
    void UnselectRange(int from, int to) {
        for (int n = std::max(from, 0); n < std::min(to, total); ++n)
            Unselect(n);
    }
    // Cells f .. g - 1, row by row. Empty rows inside a selection get
    // their first cell marked so the copied text keeps the line.
    void SelectRange(int f, int g) {
        // From 130 to 400, fr is 0 and gr is 3: cells 130 and 131, then rows 1 and 2 whole, then
        // 396 to 399. When g is a multiple of 132 the last loop does nothing.
        int fr = f / kRowStride, gr = g / kRowStride;
        if (fr == gr) {
            for (int n = f; n < g; ++n)
                Select(n, false);
            return;
        }
        for (int n = f; n < (fr + 1) * kRowStride; ++n)
            Select(n, false);
        for (int r = fr + 1; r < gr; ++r) {
            int base = r * kRowStride;
            // The mark depends on an earlier selected cell, so empty rows at the start of a drag
            // stay unmarked.
            Select(base, any);
            for (int c = 1; c < kRowStride; ++c)
                Select(base + c, false);
        }
        for (int n = gr * kRowStride; n < g; ++n)
            Select(n, false);
    }
};

} // namespace

int Edit_DoSelect(HWND, HDC hdc, TerminalContext* ctx, int col, int row, int anchor) {
    int e = row * kRowStride + col;
    if (e <= 0 || e == anchor || !hdc) return 1;
    Selector s{ctx, hdc, TotalCells(ctx), false};
    anchor = std::clamp(anchor, 0, s.total);
    e = std::min(e, s.total);
    // With anchor 10, dragging to 14 selects 10 to 13, and dragging to 5 selects 4 to 9:
    // backwards, the cell before the pointer position is included and the anchor cell is not.
    if (anchor < e) {
        s.UnselectRange(0, anchor);
        s.SelectRange(anchor, e);
        s.UnselectRange(e, s.total);
    } else if (e < anchor) {
        int start = e - 1;
        s.UnselectRange(0, start);
        s.SelectRange(start, anchor);
        s.UnselectRange(anchor, s.total);
    }
    return 1;
}

int HighLightText(TerminalContext* ctx, int col, int row, int count) {
    int first = row * kRowStride + col;
    if (count < 0 || first < 0 || first / kRowStride != (first + count) / kRowStride) return 1;
    if (first + count > TotalCells(ctx) || !ctx->window) return 1;
    HDC dc = GetDC(ctx->window);
    for (int n = first; n < first + count; ++n) {
        RECT r = CellOf(ctx, n);
        InvertRect(dc, &r);
        ctx->attrs[n] |= ATTR_SELECTED;
    }
    ReleaseDC(ctx->window, dc);
    return 1;
}

int ResetHighLight(HWND hwnd, TerminalContext* ctx) {
    return ResetHighLightRows(hwnd, ctx, 0, kLiveRows);
}

// Call it once per repaint of these rows: without a repaint in between, the inversion cancels
// itself and selected cells look plain.
int ResetHighLightRows(HWND hwnd, TerminalContext* ctx, int rowFrom, int rowTo) {
    int total = std::min(TotalCells(ctx), std::max(rowTo, 0) * kRowStride);
    int first = std::max(rowFrom, 0) * kRowStride;
    if (first >= total) return 1;
    // The caret is itself drawn on the window, so it is hidden while pixels under it are inverted.
    // Each HideCaret needs its ShowCaret, which is why the early return comes before it.
    HideCaret(hwnd);
    HDC dc = GetDC(hwnd);
    for (int n = first; dc && n < total; ++n) {
        if (!(ctx->attrs[n] & ATTR_SELECTED)) continue;
        RECT r = CellOf(ctx, n);
        InvertRect(dc, &r);
    }
    ReleaseDC(hwnd, dc);
    ShowCaret(hwnd);
    return 1;
}

int HighLightOff(HWND, TerminalContext* ctx) {
    int total = TotalCells(ctx);
    // The bits go before the repaint, so a ResetHighLight that follows it finds nothing to invert.
    for (int n = 0; n < total; ++n)
        ctx->attrs[n] &= ~CellAttr(ATTR_SELECTED);
    DoRefresh(ctx, 0, ctx->rows, 0, kRowStride);
    return 1;
}

int Edit_ClearSelection(HWND hwnd, TerminalContext* ctx) {
    return HighLightOff(hwnd, ctx);
}

int SelectionText(const TerminalContext* ctx, char* out, int capacity) {
    const EmulatorState* es = ctx->emulator;
    int rows = std::clamp(ctx->rows, 0, kLiveRows);
    int cols = std::clamp(ctx->cols, 0, kRowStride);
    bool mapped = es->mapAllowed && es->mapLoaded;
    auto rowSelected = [&](int r) {
        for (int c = 0; c < cols; ++c)
            if (ctx->attrs[CellIndex(r, c)] & ATTR_SELECTED) return true;
        return false;
    };
    // The first pass finds the span and the number of selected rows, because a selection on a
    // single row gets no CR LF.
    int first = -1, last = -1, selectedRows = 0;
    for (int r = 0; r < rows; ++r) {
        if (!rowSelected(r)) continue;
        if (first < 0) first = r;
        last = r;
        ++selectedRows;
    }
    int n = 0;
    auto put = [&](char ch) {
        // One byte is held back for the terminator; characters that no longer fit are dropped.
        if (n < capacity - 1) out[n++] = ch;
    };
    for (int r = first; selectedRows > 0 && r <= last; ++r) {
        const unsigned char* chars = ctx->chars + CellIndex(r, 0);
        const CellAttr* attrs = ctx->attrs + CellIndex(r, 0);
        // The end is the last non-blank of the whole row, selected or not, so selected blanks
        // before later text are kept. An empty row gives k = -1 and adds only its line break.
        int k = cols - 1;
        while (k >= 0 && (chars[k] == 0 || chars[k] == ' '))
            --k;
        for (int c = 0; c <= k; ++c) {
            if (!(attrs[c] & ATTR_SELECTED)) continue;
            unsigned char ch = chars[c] ? chars[c] : ' ';
            put(char(mapped ? es->videoMap[ch] : ch));
        }
        if (selectedRows > 1 && r != last) {
            put('\r');
            put('\n');
        }
    }
    if (capacity > 0) out[n] = 0;
    return n;
}

int SaveClipBoard(HWND hwnd, TerminalContext* ctx) {
    // The extra cols leave room for the line breaks: 51 full rows of 132 need 6732 characters and
    // 100 bytes of CR LF, 6832 in all, and capacity is 6865.
    int capacity =
        std::clamp(ctx->rows, 0, kLiveRows) * kRowStride + std::clamp(ctx->cols, 0, kRowStride) + 1;
    std::vector<char> text(size_t(capacity), 0);
    int length = SelectionText(ctx, text.data(), capacity);
    SetClipboardText(std::string(text.data(), size_t(length)));
    return Edit_ClearSelection(hwnd, ctx);
}
