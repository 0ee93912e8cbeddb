// Keys, mouse and scroll bars of the main window. Keys go to the keyboard
// code except the edit accelerators; mouse events make locator reports for
// the host when it asked for them, selections otherwise.
#include "app/keyboard/translate.h"
#include "app/net/net.h"
#include "app/net/telnet_session.h"
#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "app/shell/mainwnd_internal.h"
#include "app/shell/mouse_menu.h"
#include "app/shell/screen_actions.h"
#include "app/shell/x11_selection.h"
#include "app/transfer/transfer.h"
#include "platform/caret.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/scrollbar.h"
#include "platform/widget.h"
#include "platform/window.h"
#include "video/font.h"
#include "video/logo.h"
#include "video/render.h"
#include "video/scrollback_view.h"
#include "video/selection.h"
#include "video/session_view.h"
#include "video/zelvideo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// DEC locator event codes.
enum : int {
    // BuildLocatorReport compares and prints these numbers, so they must equal the ones in
    // locator.h.
    LOCATOR_REQUESTED = 1,
    LOCATOR_LEFT_DOWN = 2,
    LOCATOR_LEFT_UP = 3,
    LOCATOR_RIGHT_DOWN = 6,
    LOCATOR_RIGHT_UP = 7,
    LOCATOR_MOVED = 10,
};

struct InputState {
    // Last pointer position in client pixels, kept for SendLocatorAtMouse, which gets no
    // coordinates of its own.
    int mouseX = 0;
    int mouseY = 0;
    // The last double click, so a third click soon after on its cell
    // makes a triple click.
    long long doubleClickMs = -1;
    // Counts only while doubleClickMs is not negative.
    int doubleClickCell = -1;
    // The character a Ctrl+Shift edit key types is not the host's.
    bool swallowChar = false;
};

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

InputState& input() {
    static InputState s;
    return s;
}

// Ctrl+Ins and Shift+Ins, only while Accelerators is on; with the X11
// conventions Shift+Ins, Ctrl+Shift+C and Ctrl+Shift+V too.
bool editAccelerator(HWND hwnd, TerminalContext* ctx, WPARAM vk) {
    // GetKeyState returns a negative value while the key is down.
    bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    if (int command = X11EditCommand(ctx, vk, control, shift)) {
        // Insert types no character, but a letter key is followed by a WM_CHAR that OnKeyMessage
        // has to drop.
        input().swallowChar = vk != VK_INSERT;
        SendMessage(hwnd, WM_COMMAND, WPARAM(command), 0);
        return true;
    }
    if (vk != VK_INSERT || !ctx->session->editAccelerators) return false;
    // Exactly one of the two modifiers must be down; with both or neither, Insert goes on to the
    // keyboard code.
    if (control == shift) return false;
    SendMessage(hwnd, WM_COMMAND, control ? CMD_COPY : CMD_PASTE, 0);
    return true;
}

// cellAt divides by the cell size, so its callers test this first.
bool screenExists(const TerminalContext* ctx) {
    return ctx->charsBase && ctx->charWidth > 0 && ctx->charHeight > 0;
}

// The cell under client point (x, y), clamped to the screen.
void cellAt(const TerminalContext* ctx, int x, int y, int* row, int* col) {
    // The rows start below the two bars: with top 30 and cells 16 high, y 70 is row (70 - 30) / 16
    // = 2.
    int top = ctx->toolbarHeight + ctx->buttonBarHeight;
    *col = std::clamp(x / ctx->charWidth, 0, std::max(0, ctx->cols - 1));
    *row = std::clamp((y - top) / ctx->charHeight, 0, std::max(0, ctx->rows - 1));
}

bool locatorOn(const TerminalContext* ctx) {
    return ctx->emulator->locatorMode != 0;
}

void sendLocator(TerminalContext* ctx, int x, int y, int event) {
    // Ample room: a report with two ten-digit coordinates takes about 32 characters.
    char report[64];
    if (BuildLocatorReport(ctx, x, y, event, report, int(sizeof report)) > 0)
        SendHostString(ctx, report);
}

// A click on the cell of the last double click, within the double-click
// time of it.
bool thirdClick(int cell) {
    InputState& in = input();
    return in.doubleClickMs >= 0 && in.doubleClickCell == cell &&
           nowMs() - in.doubleClickMs <= (long long)GetDoubleClickTime();
}

// Takes the focus even without a screen. Mode 0 starts a selection, mode 2 sends the cell to the
// host, and other modes do nothing more.
void leftDown(HWND hwnd, TerminalContext* ctx, int x, int y) {
    SetFocus(hwnd);
    if (!screenExists(ctx)) return;
    SessionRecord* s = ctx->session;
    int row, col;
    cellAt(ctx, x, y, &row, &col);
    if (s->leftClickMode == 0 && X11SelectionOn(ctx) && thirdClick(CellIndex(row, col))) {
        // Forgets the double click, so a fourth click does not count as another third one.
        input().doubleClickMs = -1;
        SelectRowAt(hwnd, ctx, row);
        return;
    }
    if (s->leftClickMode == 0) {
        // The old highlight is removed while selAnchor and selEnd still hold the old selection.
        if (s->selDone) HighLightOff(hwnd, ctx);
        s->selAnchor = s->selEnd = CellIndex(row, col);
        s->selecting = 1;
        s->selDone = 0;
    } else if (s->leftClickMode == 2) {
        char text[32];
        // The host gets the row first, and both count from 1: row 4, column 9 here is sent as
        // 5,10.
        std::snprintf(text, sizeof text, "\x1b}%d,%d\r", row + 1, col + 1);
        SendHostString(ctx, text);
    }
}

// Ends a drag begun by leftDown. A drag that returns to its first cell selects nothing, and only a
// real selection is offered as the primary one.
void leftUp(HWND hwnd, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->selecting) return;
    s->selecting = 0;
    // One cell is no selection.
    s->selDone = s->selAnchor != s->selEnd;
    if (!s->selDone)
        HighLightOff(hwnd, ctx);
    else if (X11SelectionOn(ctx))
        OfferPrimarySelection(ctx);
}

// Double click: the word under the pointer; a second one soon after on the
// same cell counts as the third click of a triple.
void leftDoubleClick(HWND hwnd, TerminalContext* ctx, int x, int y) {
    if (!screenExists(ctx) || !X11SelectionOn(ctx) || ctx->session->leftClickMode != 0) return;
    int row, col;
    cellAt(ctx, x, y, &row, &col);
    int cell = CellIndex(row, col);
    // Serves a third press that arrives as a double-click message; leftDown serves one that
    // arrives as a plain press.
    if (thirdClick(cell)) {
        input().doubleClickMs = -1;
        SelectRowAt(hwnd, ctx, row);
        return;
    }
    input().doubleClickMs = nowMs();
    input().doubleClickCell = cell;
    SelectWordAt(hwnd, ctx, row, col);
}

void middleDown(TerminalContext* ctx) {
    if (X11SelectionOn(ctx) && ctx->connected) PastePrimarySelection(ctx);
}

void extendSelection(HWND hwnd, TerminalContext* ctx, int x, int y) {
    SessionRecord* s = ctx->session;
    if (!s->selecting || !screenExists(ctx)) return;
    int row, col;
    cellAt(ctx, x, y, &row, &col);
    s->selEnd = CellIndex(row, col);
    HDC dc = GetDC(hwnd);
    // Edit_DoSelect takes the column before the row, the reverse of cellAt.
    Edit_DoSelect(hwnd, dc, ctx, col, row, s->selAnchor);
    ReleaseDC(hwnd, dc);
}

void droppedFiles(TerminalContext* ctx, LPARAM lParam) {
    if (!ctx->connected || !lParam || !DroppedFilesAccepted()) return;
    // The list is collected before rz starts the receiver at the host, so the files are known when
    // the transfer begins.
    CollectDroppedFiles(ctx, reinterpret_cast<const DroppedFiles*>(lParam));
    SendHostString(ctx, "rz\r");
}

} // namespace

LRESULT OnKeyMessage(HWND hwnd, TerminalContext* ctx, UINT msg, WPARAM wParam, LPARAM lParam,
                     bool* handled) {
    *handled = false;
    if (msg < WM_KEYDOWN || msg > WM_SYSCHAR) return 0;
    *handled = true;
    // A new key press drops a mark left by an edit key whose character never came. This must
    // precede editAccelerator, which may set the mark again.
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) input().swallowChar = false;
    if (msg == WM_KEYDOWN && editAccelerator(hwnd, ctx, wParam)) return 0;
    if (msg == WM_CHAR && input().swallowChar) {
        input().swallowChar = false;
        return 0;
    }
    // What the keyboard code leaves alone gets the default handling: none.
    RouteKeyboardMessage(hwnd, ctx, msg, wParam, lParam);
    return 0;
}

LRESULT HandleMouseMessage(HWND hwnd, TerminalContext* ctx, UINT msg, WPARAM, LPARAM lParam) {
    // Handled before the coordinates are unpacked, because lParam is a pointer to the dropped
    // files here.
    if (msg == WM_DROPFILES) {
        droppedFiles(ctx, lParam);
        return 0;
    }
    // The halves are signed, as the pointer can lie left of or above the client area: 0xFFFB is
    // -5, not 65531.
    int x = int(std::int16_t(LOWORD(std::uintptr_t(lParam))));
    int y = int(std::int16_t(HIWORD(std::uintptr_t(lParam))));
    input().mouseX = x;
    input().mouseY = y;
    bool locator = locatorOn(ctx);
    switch (msg) {
    case WM_MOUSEMOVE:
        // Moves are reported only while connected with a filter set. Otherwise they extend a
        // selection, which does nothing unless a drag is under way.
        if (locator && ctx->connected && ctx->emulator->filterSet)
            sendLocator(ctx, x, y, LOCATOR_MOVED);
        else
            extendSelection(hwnd, ctx, x, y);
        break;
    case WM_LBUTTONDOWN:
        if (locator)
            sendLocator(ctx, x, y, LOCATOR_LEFT_DOWN);
        else
            leftDown(hwnd, ctx, x, y);
        break;
    case WM_LBUTTONUP:
        if (locator)
            sendLocator(ctx, x, y, LOCATOR_LEFT_UP);
        else
            leftUp(hwnd, ctx);
        break;
    case WM_LBUTTONDBLCLK:
        // With the locator on, the second press of a double click sends no press report, though
        // its release is still reported.
        if (!locator) leftDoubleClick(hwnd, ctx, x, y);
        break;
    case WM_MBUTTONDOWN:
        if (!locator) middleDown(ctx);
        break;
    case WM_RBUTTONDOWN:
        if (!ctx->connected) break;
        if (locator) {
            sendLocator(ctx, x, y, LOCATOR_RIGHT_DOWN);
        } else {
            // Packs x into the low and y into the high 16 bits, before the popup opens: x 3, y 2
            // gives 131075.
            ctx->session->broadcastParam = int(MAKELPARAM(unsigned(x), unsigned(y)));
            TrackMousePopup(ctx, x, y);
        }
        break;
    case WM_RBUTTONUP:
        if (locator) sendLocator(ctx, x, y, LOCATOR_RIGHT_UP);
        break;
    }
    return 0;
}

void SendLocatorAtMouse(HWND, TerminalContext* ctx) {
    sendLocator(ctx, input().mouseX, input().mouseY, LOCATOR_REQUESTED);
}

// Horizontal scrolling moves an offset from 0 to 79 and redraws the screen; vertical scrolling
// becomes a signed line count for Scroll_Lines, negative towards older lines.
void HandleScroll(HWND hwnd, TerminalContext* ctx, UINT msg, WPARAM wParam, LPARAM) {
    if (!screenExists(ctx)) return;
    EmulatorState* es = ctx->emulator;
    int code = int(LOWORD(wParam));
    int thumb = int(HIWORD(wParam));
    if (msg == WM_HSCROLL) {
        int off = es->hScrollOffset;
        if (code == SB_LINELEFT) off -= 1;
        if (code == SB_LINERIGHT) off += 1;
        if (code == SB_PAGELEFT || code == SB_LEFT) off = 0;
        if (code == SB_PAGERIGHT || code == SB_RIGHT) off = 79;
        if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) off = thumb;
        off = std::clamp(off, 0, 79);
        // A bar already at its end, or a thumb that has not moved, causes no redraw.
        if (off == es->hScrollOffset) return;
        es->hScrollOffset = off;
        DoRefresh(ctx, 0, ctx->rows, 0, ctx->cols);
        // The cursor is placed again because its column on the screen shifts with the offset.
        SetTheCursor(ctx, es->curRow, es->curCol);
        return;
    }
    int delta = 0;
    if (code == SB_LINEUP) delta = -1;
    if (code == SB_LINEDOWN) delta = 1;
    // A page keeps one line in common with the last view: 24 rows move by 23.
    if (code == SB_PAGEUP) delta = 1 - ctx->rows;
    if (code == SB_PAGEDOWN) delta = ctx->rows - 1;
    // The thumb gives an absolute position, so the step is the difference: thumb 40 at scrollPos
    // 50 is -10.
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) delta = thumb - ctx->scrollPos;
    if (code == SB_TOP) delta = -ctx->scrollPos;
    if (code == SB_BOTTOM) delta = ctx->viewBackLines;
    if (delta == 0) return;
    Scroll_Lines(es, ctx, delta);
    // Tested after scrolling, when viewBackLines tells whether the view is back at the live
    // screen, where the caret belongs.
    if (ctx->viewBackLines != 0)
        HideCaret(hwnd);
    else
        ShowCaret(hwnd);
}
