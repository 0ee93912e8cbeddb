/*
 * Forwards the terminal library's window calls to the platform layer and keeps no state of its
 * own. Caret destruction and movement also depend on which window owns the caret. Filling and
 * measuring each borrow a device context and release it before returning.
 */
#include "video/window_services.h"

#include "platform/caret.h"
#include "platform/window.h"

// Headless terminals (tools, tests, fuzzing) have no window: every call
// with a null window does nothing.

void WsCreateCaret(HWND hwnd, int width, int height) {
    if (hwnd) CreateCaret(hwnd, width, height);
}
void WsDestroyCaret(HWND hwnd) {
    // The caret may by now belong to another window, so only its current owner may destroy it.
    if (hwnd && GetCaretState().owner == hwnd) DestroyCaret();
}
void WsShowCaret(HWND hwnd) {
    if (hwnd) ShowCaret(hwnd);
}
void WsHideCaret(HWND hwnd) {
    if (hwnd) HideCaret(hwnd);
}
void WsSetCaretPos(HWND hwnd, int x, int y) {
    if (hwnd && GetCaretState().owner == hwnd) SetCaretPos(x, y);
}

void WsSetScrollPos(HWND hwnd, int bar, int pos, bool redraw) {
    if (hwnd) SetScrollPos(hwnd, bar, pos, redraw);
}
void WsSetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool redraw) {
    if (hwnd) SetScrollRange(hwnd, bar, minPos, maxPos, redraw);
}

void WsResizeWindow(HWND hwnd, int width, int height) {
    if (hwnd) SetWindowSize(hwnd, width, height);
}

// Both scroll bar indices share one thickness; an index not listed gives 0.
int WsGetSystemMetrics(int index) {
    switch (index) {
    case SM_CXFRAME:
        return GetFrameMetric(FrameMetric::BorderWidth);
    case SM_CYFRAME:
        return GetFrameMetric(FrameMetric::BorderHeight);
    case SM_CYCAPTION:
        return GetFrameMetric(FrameMetric::CaptionHeight);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return GetFrameMetric(FrameMetric::ScrollBarWidth);
    default:
        return 0;
    }
}

void WsFillRect(HWND hwnd, const RECT& rect, COLORREF color) {
    if (!hwnd) return;
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    FillRect(dc, &rect, color);
    ReleaseDC(hwnd, dc);
}

HFONT WsCreateFont(const LOGFONT& font, bool underline) {
    // Works on a copy, so the caller's font description keeps its own underline setting.
    LOGFONT lf = font;
    lf.lfUnderline = underline ? 1 : 0;
    return CreateFontFrom(lf);
}

void WsDeleteFont(HFONT font) {
    if (font) DeleteFont(font);
}

// Without a window to measure in, the cell is the classic 8 x 16.
WsFontMetrics WsMeasureFont(HWND hwnd, HFONT font) {
    // These values also stand when no device context or metrics can be had; trueType stays 1 on
    // every path.
    WsFontMetrics m{8, 16, 1};
    if (!hwnd || !font) return m;
    HDC dc = GetDC(hwnd);
    if (!dc) return m;
    HFONT old = SelectFont(dc, font);
    TextMetrics tm;
    if (GetTextMetrics(dc, &tm)) {
        m.averageWidth = tm.tmAveCharWidth;
        m.height = tm.tmHeight;
    }
    // Puts the previous font back before the release, so the measured font is no longer selected
    // and its owner can delete it.
    SelectFont(dc, old);
    ReleaseDC(hwnd, dc);
    return m;
}

HBRUSH WsCreateBrush(COLORREF color) {
    return CreateSolidBrush(color);
}
void WsDeleteBrush(HBRUSH brush) {
    if (brush) DeleteBrush(brush);
}
