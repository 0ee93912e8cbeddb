// The "ZELSTAT" window: creation, size, messages and the click.
#include "statbar/statbar.h"

#include "statbar/inputbox.h"
#include "statbar/layout.h"
#include "statbar/paint.h"
#include "statbar/record.h"
#include "statbar/widgets.h"

#include "platform/bounded.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kClassName = "ZELSTAT";
// The thin border of the classic metrics (one pixel on every screen).
constexpr int kBorder = 1;
constexpr int kCreateWidth = 10;

// CreateStatbar keeps this on its stack and passes its address through CreateWindowOf. onCreate
// copies out what it needs and must not keep the pointer.
struct CreateParams {
    int id;
    bool inputBox;
};

// 8 points on a screen narrower than 1,024 pixels, 9 points from there on.
LogFont barLogFont() {
    LogFont lf;
    int points = GetFrameMetric(FrameMetric::ScreenWidth) < 1024 ? 8 : 9;
    int dpi = StatusScreenDpi();
    // Turns points into pixels, with 36 added to round to the nearest: 9 points at 96 dpi is (864
    // + 36) / 72 = 12, stored as -12. The minus sign asks for a character height, not a cell
    // height.
    lf.lfHeight = -((points * dpi + 36) / 72);
    lf.lfWeight = 500;
    // A fixed-pitch face: text panes are sized by character count.
    std::strncpy(lf.lfFaceName, "DejaVu Sans Mono", sizeof lf.lfFaceName - 1);
    return lf;
}

// Heights of the bar and the box follow the text height of the font.
void measureFont(HWND bar, StatusBarRecord* rec) {
    TextMetrics tm{};
    HDC dc = GetDC(bar);
    SelectFont(dc, rec->font);
    GetTextMetrics(dc, &tm);
    ReleaseDC(bar, dc);
    rec->textHeight = std::max(1, tm.tmHeight);
    rec->charWidth = std::max(1, tm.tmAveCharWidth);
    rec->barHeight = rec->textHeight + 6 * rec->border;
    // Rounds an odd height up to an even one: text height 15 and border 1 give 21, then 22.
    rec->barHeight += rec->barHeight & 1;
    if (rec->inputBox) {
        // With text height 15 the box adds 6 + 15 + 4 = 25 pixels, so a bar of 22 totals 47.
        rec->inputBoxHeight = 6 * rec->border + rec->textHeight + 4;
        rec->inputTop = 6;
        rec->inputHeight = rec->textHeight;
    }
    rec->totalHeight = rec->barHeight + rec->inputBoxHeight;
}

// Draws at once through its own device context instead of waiting for WM_PAINT. An empty client
// area has nothing to draw and is skipped.
void drawBarNow(HWND bar, StatusBarRecord* rec) {
    RECT r = GetClientRect(bar);
    if (r.right <= 0 || r.bottom <= 0) return;
    HDC dc = GetDC(bar);
    PaintStatusBar(rec, dc, r.right);
    ReleaseDC(bar, dc);
}

void drawPaneNow(HWND bar, const StatusBarRecord* rec, int pane) {
    RECT r = GetClientRect(bar);
    if (r.right <= 0 || r.bottom <= 0) return;
    HDC dc = GetDC(bar);
    PaintStatusPane(rec, dc, pane);
    ReleaseDC(bar, dc);
}

// Bottom of the parent's client area, full width, with the total height.
void placeAtBottom(HWND bar, StatusBarRecord* rec) {
    RECT parent = GetClientRect(rec->parent);
    int width = parent.right, height = rec->totalHeight;
    RECT want{0, parent.bottom - height, width, parent.bottom};
    RECT now = GetWindowRect(bar), client = GetClientRect(bar);
    bool same = now.left == want.left && now.top == want.top && now.right == want.right &&
                now.bottom == want.bottom && client.right == width && client.bottom == height;
    // Only the move is skipped when place and size already match. The input box is still placed
    // and the bar still drawn, because a new font can change the picture without changing the
    // height.
    if (!same) {
        MoveWindowTo(bar, want.left, want.top, width, height);
        SetClientSize(bar, width, height);
    }
    if (rec->inputBox) PlaceStatusInputBox(rec->inputBox, rec, width);
    drawBarNow(bar, rec);
}

// The order matters: measureFont needs the border, the font and the input box handle, and the
// first size needs the height it works out.
LRESULT onCreate(HWND bar, const CreateParams* p) {
    auto* rec = new StatusBarRecord{};
    SetWindowData(bar, rec);
    rec->parent = GetParent(bar);
    rec->windowId = p ? p->id : 0;
    rec->border = kBorder;
    std::copy(std::begin(kSlotWidths), std::end(kSlotWidths), rec->slotWidth);
    LogFont lf = barLogFont();
    // Kept apart from font, which STATBAR_SETFONT can point at a caller's handle. onDestroy
    // deletes only ownFont.
    rec->ownFont = CreateFontFrom(lf);
    rec->font = rec->ownFont;
    rec->boxBrush = CreateSolidBrush(kInputBoxColor);
    // CreateInputBoxWidget looks for the bar's widget and does nothing without one, so this comes
    // before the input box.
    CreateStatusBarWidget(bar, rec->parent);
    if (p && p->inputBox) {
        rec->inputBox = CreateStatusInputBox(bar, lf);
        if (!rec->inputBox) return -1;
    }
    measureFont(bar, rec);
    // The width is provisional; placeAtBottom sets the real one as soon as CreateStatbar has the
    // record.
    MoveWindowTo(bar, 0, 0, kCreateWidth, rec->totalHeight);
    SetClientSize(bar, kCreateWidth, rec->totalHeight);
    return 0;
}

void onDestroy(HWND bar) {
    StatusBarRecord* rec = StatusRecordOf(bar);
    if (!rec) return;
    // Detached before it is freed, so a later message finds no record and StatusWndProc returns 0.
    SetWindowData(bar, nullptr);
    DeleteFont(rec->ownFont);
    DeleteBrush(rec->boxBrush);
    delete rec;
}

// A null font goes back to the bar's own. Measuring comes first because placeAtBottom uses the new
// total height.
void onSetFont(HWND bar, StatusBarRecord* rec, HFONT font) {
    rec->font = font ? font : rec->ownFont;
    measureFont(bar, rec);
    placeAtBottom(bar, rec);
}

// The pane is emptied before the command is sent, so a message the parent sets while handling it
// stays. The record is not touched after the send, since the parent may destroy the bar there.
void onClick(HWND bar, StatusBarRecord* rec) {
    rec->messageText[0] = 0;
    drawPaneNow(bar, rec, STATBAR_PANE_MESSAGE);
    SendMessage(rec->parent, WM_COMMAND, WPARAM(rec->clickCommand), 0);
}

// The flag has no lock; this relies on bars being created on the window thread.
void ensureClass() {
    static bool registered = false;
    if (registered) return;
    RegisterWindowClass(kClassName, StatusWndProc);
    RegisterStatusInputBoxClass();
    registered = true;
}

} // namespace

// The class name is checked before the cast, so another window's data is not taken for a record.
// The result is also null before onCreate attaches the record and after onDestroy detaches it.
StatusBarRecord* StatusRecordOf(HWND bar) {
    if (!IsWindow(bar) || strcasecmp(GetClassName(bar), kClassName) != 0) return nullptr;
    return static_cast<StatusBarRecord*>(GetWindowData(bar));
}

// Gives the index into the record's pictures, so pane 7 is slot 2. SetStatbarText takes -1 to mean
// a text pane or a number out of range.
int StatusSlotOfPane(int pane) {
    switch (pane) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 7:
        return 2;
    case 8:
        return 3;
    case 9:
        return 4;
    }
    return -1;
}

HWND CreateStatbar(HWND parent, int id, unsigned long style, UINT command, int inputBox) {
    if (!IsWindow(parent)) return nullptr;
    ensureClass();
    CreateParams p{id, inputBox != 0};
    HWND bar = CreateWindowOf(kClassName, "", parent, &p);
    StatusBarRecord* rec = StatusRecordOf(bar);
    // A failed creation shows up here as a missing record.
    if (!rec) return nullptr;
    rec->clickCommand = command;
    placeAtBottom(bar, rec);
    if (style & STATBAR_STYLE_VISIBLE) {
        ShowWindow(bar, SW_SHOW);
        if (rec->inputBox) ShowWindow(rec->inputBox, SW_SHOW);
    }
    return bar;
}

int StatusGetSize(HWND bar) {
    const StatusBarRecord* rec = StatusRecordOf(bar);
    return rec ? rec->totalHeight : 0;
}

HWND StatusGetInputBox(HWND bar) {
    const StatusBarRecord* rec = StatusRecordOf(bar);
    return rec ? rec->inputBox : nullptr;
}

void SetStatbarText(HWND bar, int pane, LPARAM value, StatusBarRecord* record) {
    StatusBarRecord* rec = record ? record : StatusRecordOf(bar);
    if (!rec) return;
    int slot = StatusSlotOfPane(pane);
    if (slot >= 0) {
        rec->pictures[slot] = reinterpret_cast<StatusPicture*>(value);
        drawPaneNow(bar, rec, pane);
        return;
    }
    // The picture panes have returned above, so 3 to 6 remain. Panes 3 to 5 use paneText 0 to 2.
    if (pane < 3 || pane > 6) return;
    const char* text = reinterpret_cast<const char*>(value);
    if (pane == STATBAR_PANE_MESSAGE)
        CopyBounded(rec->messageText, sizeof rec->messageText, text);
    else
        CopyBounded(rec->paneText[pane - 3], sizeof rec->paneText[0], text);
    // A text pane as wide as its text moves every pane to its right.
    StatusLayout next = ComputeStatusLayout(*rec, GetClientRect(bar).right);
    // The new layout is compared with the stored one. If they differ, drawing one pane would leave
    // its neighbours at their old places. Panes 3 and 4 skip the test and redraw the whole bar.
    if (pane == 3 || pane == 4 || !SameStatusLayout(next, rec->layout))
        drawBarNow(bar, rec);
    else
        drawPaneNow(bar, rec, pane);
}

LRESULT StatusWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Handled before the lookup because the record does not exist until onCreate makes it.
    if (msg == WM_CREATE) return onCreate(hwnd, reinterpret_cast<const CreateParams*>(lParam));
    StatusBarRecord* rec = StatusRecordOf(hwnd);
    if (!rec) return 0;
    switch (msg) {
    case WM_DESTROY:
        onDestroy(hwnd);
        return 0;
    case WM_SIZE:
        placeAtBottom(hwnd, rec);
        return 0;
    case WM_PAINT: {
        HDC dc = BeginPaint(hwnd, nullptr);
        PaintStatusBar(rec, dc, GetClientRect(hwnd).right);
        EndPaint(hwnd, dc);
        return 0;
    }
    case WM_LBUTTONDOWN:
        onClick(hwnd, rec);
        return 0;
    case STATBAR_SETPANE:
        if (wParam < 1 || wParam > 9) return 0;
        SetStatbarText(hwnd, int(wParam), lParam, rec);
        return 1;
    case STATBAR_SETFONT:
        onSetFont(hwnd, rec, reinterpret_cast<HFONT>(wParam));
        return 0;
    case STATBAR_SETCOMMAND:
        rec->clickCommand = UINT(wParam);
        return 0;
    case STATBAR_SETLIGHTS:
        // Keeps the four light bits: 0x1f becomes 0xf.
        rec->indicatorBits = unsigned(wParam) & 0xfu;
        drawPaneNow(hwnd, rec, STATBAR_PANE_LIGHTS);
        return 0;
    }
    return 0;
}
