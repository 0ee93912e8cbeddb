// The window services the terminal library uses, in the shape it calls
// them (Ws = window services): caret, scroll bars, system metrics, fills,
// fonts and brushes, all over platform/. A null window (tools, tests,
// fuzzing) makes every call do nothing.
#pragma once
#include "platform/dc.h"
#include "platform/scrollbar.h"
#include "platform/types.h"

// GetSystemMetrics indices, Windows' numbers.
enum : int {
    SM_CXVSCROLL = 2,
    SM_CYHSCROLL = 3,
    SM_CYCAPTION = 4,
    SM_CXFRAME = 32,
    SM_CYFRAME = 33,
};

void WsCreateCaret(HWND hwnd, int width, int height);
void WsDestroyCaret(HWND hwnd);
void WsShowCaret(HWND hwnd);
void WsHideCaret(HWND hwnd);
void WsSetCaretPos(HWND hwnd, int x, int y);
void WsSetScrollPos(HWND hwnd, int bar, int pos, bool redraw);
void WsSetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool redraw);
int WsGetSystemMetrics(int index);
void WsFillRect(HWND hwnd, const RECT& rect, COLORREF color);
// Resizes the window, keeping its position.
void WsResizeWindow(HWND hwnd, int width, int height);

// Font and brush objects. A font that cannot be made is null.
struct WsFontMetrics {
    int averageWidth;
    int height;
    int trueType;
};
HFONT WsCreateFont(const LOGFONT& font, bool underline);
void WsDeleteFont(HFONT font);
WsFontMetrics WsMeasureFont(HWND hwnd, HFONT font);
HBRUSH WsCreateBrush(COLORREF color);
void WsDeleteBrush(HBRUSH brush);
