/*
 * Adapts the terminal's window calls to the platform layer, checking handles before it forwards
 * them. Calls that fill or measure borrow a device context and give it back before they return.
 * Fonts and brushes made here stay with the caller until passed to the matching delete function,
 * which accepts null.
 */
#include "video/platform_pending.h"

#include "platform/caret.h"
#include "platform/window.h"

// Headless terminals (tools, tests, fuzzing) have no window: every call
// with a null window does nothing.

void PendingCreateCaret(HWND hwnd, int width, int height) {
    if (hwnd) CreateCaret(hwnd, width, height);
}
void PendingDestroyCaret(HWND hwnd) {
    // Another window may own the caret by now; the owner check keeps this one from destroying it.
    if (hwnd && GetCaretState().owner == hwnd) DestroyCaret();
}
void PendingShowCaret(HWND hwnd) {
    if (hwnd) ShowCaret(hwnd);
}
void PendingHideCaret(HWND hwnd) {
    if (hwnd) HideCaret(hwnd);
}
void PendingSetCaretPos(HWND hwnd, int x, int y) {
    if (hwnd && GetCaretState().owner == hwnd) SetCaretPos(x, y);
}

// No scroll bars in the platform layer yet.
void PendingSetScrollPos(HWND, int, int, bool) {}
void PendingSetScrollRange(HWND, int, int, int, bool) {}

int PendingGetSystemMetrics(int index) {
    switch (index) {
    case PENDING_CX_FRAME:
        return GetFrameMetric(FrameMetric::BorderWidth);
    case PENDING_CY_FRAME:
        return GetFrameMetric(FrameMetric::BorderHeight);
    case PENDING_CY_CAPTION:
        return GetFrameMetric(FrameMetric::CaptionHeight);
    case PENDING_CX_VSCROLL:
    // One platform value serves both the vertical bar's width and the horizontal bar's height.
    case PENDING_CY_HSCROLL:
        return GetFrameMetric(FrameMetric::ScrollBarWidth);
    default:
        return 0;
    }
}

void PendingFillRect(HWND hwnd, const RECT& rect, COLORREF color) {
    if (!hwnd) return;
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    FillRect(dc, &rect, color);
    ReleaseDC(hwnd, dc);
}

HFONT PendingCreateFont(const LOGFONT& font, bool underline) {
    LOGFONT lf = font;
    // The argument overrides whatever underline setting the caller's font description carries.
    lf.lfUnderline = underline ? 1 : 0;
    return CreateFontFrom(lf);
}

void PendingDeleteFont(HFONT font) {
    if (font) DeleteFont(font);
}

// Without a window to measure in, the cell is the classic 8 x 16.
PendingFontMetrics PendingMeasureFont(HWND hwnd, HFONT font) {
    PendingFontMetrics m{8, 16, 1};
    if (!hwnd || !font) return m;
    HDC dc = GetDC(hwnd);
    if (!dc) return m;
    HFONT old = SelectFont(dc, font);
    TextMetrics tm;
    // If measuring fails the 8 x 16 default stands; trueType stays 1 on every path.
    if (GetTextMetrics(dc, &tm)) {
        m.averageWidth = tm.tmAveCharWidth;
        m.height = tm.tmHeight;
    }
    // The old font goes back first, so the context no longer holds the caller's font when it is
    // released.
    SelectFont(dc, old);
    ReleaseDC(hwnd, dc);
    return m;
}

HBRUSH PendingCreateBrush(COLORREF color) {
    return CreateSolidBrush(color);
}
void PendingDeleteBrush(HBRUSH brush) {
    if (brush) DeleteBrush(brush);
}
