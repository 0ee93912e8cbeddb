/*
 * Selects a word or a row of the live screen, offers the selected text as the X11 primary
 * selection and maps the edit keys to commands. Word and row selection both end in selectCells,
 * which replaces the old selection and records in the session whether any cell was marked. The key
 * mapping is active only while the session's x11Selection is on.
 */
#include "app/shell/x11_selection.h"

#include "app/session/commands.h"
#include "app/session/session.h"
#include "app/shell/screen_actions.h"
#include "platform/clipboard.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "video/context.h"
#include "video/selection.h"

#include <algorithm>

namespace {

bool blank(unsigned char c) {
    return c == 0 || c == ' ';
}

bool anySelected(const TerminalContext* ctx, int row) {
    for (int c = 0; c < kRowStride; ++c)
        if (ctx->attrs[CellIndex(row, c)] & ATTR_SELECTED) return true;
    return false;
}

// Cells first .. last of row, selected the way a drag selects them.
int selectCells(HWND hwnd, TerminalContext* ctx, int row, int first, int last) {
    SessionRecord* s = ctx->session;
    if (!ctx->charsBase || row < 0 || row >= std::min(ctx->rows, kLiveRows)) return 0;
    // The old highlight goes first, or its marks in this row would count in anySelected below.
    HighLightOff(hwnd, ctx);
    s->selAnchor = CellIndex(row, first);
    // The end is one past the last cell, matching the last + 1 given to Edit_DoSelect.
    s->selEnd = CellIndex(row, last + 1);
    HDC dc = GetDC(hwnd);
    Edit_DoSelect(hwnd, dc, ctx, last + 1, row, s->selAnchor);
    ReleaseDC(hwnd, dc);
    s->selecting = 0;
    s->selDone = anySelected(ctx, row) ? 1 : 0;
    if (s->selDone) OfferPrimarySelection(ctx);
    return s->selDone;
}

} // namespace

bool X11SelectionOn(const TerminalContext* ctx) {
    return ctx->session && ctx->session->x11Selection != 0;
}

void OfferPrimarySelection(const TerminalContext* ctx) {
    std::string text = SelectedText(ctx);
    // An empty selection leaves the primary selection as it was.
    if (text.empty()) return;
    if (ctx->emulator->utf8Mode)
        SetPrimarySelectionUtf8(text);
    else
        SetPrimarySelectionText(text);
}

// Widens col to the run of cells that are blank, or not blank, like the one at col; punctuation
// counts as part of a word. In "ls  -la", col 5 gives 4 to 6 and col 2 gives the gap, 2 to 3.
// chars must hold at least one cell.
void WordAround(const unsigned char* chars, int count, int col, int* first, int* last) {
    col = std::clamp(col, 0, std::max(count - 1, 0));
    bool space = blank(chars[col]);
    int f = col, l = col;
    while (f > 0 && blank(chars[f - 1]) == space)
        --f;
    while (l + 1 < count && blank(chars[l + 1]) == space)
        ++l;
    *first = f;
    *last = l;
}

int SelectWordAt(HWND hwnd, TerminalContext* ctx, int row, int col) {
    if (!ctx->charsBase) return 0;
    int cols = std::clamp(ctx->cols, 1, kRowStride);
    int first, last;
    WordAround(ctx->chars + CellIndex(row, 0), cols, col, &first, &last);
    return selectCells(hwnd, ctx, row, first, last);
}

int SelectRowAt(HWND hwnd, TerminalContext* ctx, int row) {
    // With 80 columns this takes cells 0 to 79, trailing blanks included.
    return selectCells(hwnd, ctx, row, 0, std::clamp(ctx->cols, 1, kRowStride) - 1);
}

// Shift+Insert pastes, Ctrl+Shift+C copies and Ctrl+Shift+V pastes; 0 means no edit command, as
// for plain Ctrl+C.
int X11EditCommand(const TerminalContext* ctx, WPARAM vk, bool control, bool shift) {
    if (!X11SelectionOn(ctx)) return 0;
    if (vk == VK_INSERT && shift && !control) return CMD_PASTE;
    if (!control || !shift) return 0;
    if (vk == 'C') return CMD_COPY;
    if (vk == 'V') return CMD_PASTE;
    return 0;
}
