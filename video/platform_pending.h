// Window services the terminal library uses, in the shape it calls them.
// Most forward to platform/ (caret, fonts, brushes, fills, frame metrics);
// scroll bars do not exist in platform/ yet and do nothing for now.
#pragma once
#include "platform/dc.h"
#include "platform/types.h"

enum : int { PENDING_SB_HORZ = 0, PENDING_SB_VERT = 1 };
enum : int {
    PENDING_CX_FRAME = 32,
    PENDING_CY_FRAME = 33,
    PENDING_CY_CAPTION = 4,
    PENDING_CX_VSCROLL = 2,
    PENDING_CY_HSCROLL = 3,
};

void PendingCreateCaret(HWND hwnd, int width, int height);
void PendingDestroyCaret(HWND hwnd);
void PendingShowCaret(HWND hwnd);
void PendingHideCaret(HWND hwnd);
void PendingSetCaretPos(HWND hwnd, int x, int y);
void PendingSetScrollPos(HWND hwnd, int bar, int pos, bool redraw);
void PendingSetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool redraw);
int PendingGetSystemMetrics(int index);
void PendingFillRect(HWND hwnd, const RECT& rect, COLORREF color);

// Font and brush objects. A font that cannot be made is null.
struct PendingFontMetrics {
    int averageWidth;
    int height;
    int trueType;
};
HFONT PendingCreateFont(const LOGFONT& font, bool underline);
void PendingDeleteFont(HFONT font);
PendingFontMetrics PendingMeasureFont(HWND hwnd, HFONT font);
HBRUSH PendingCreateBrush(COLORREF color);
void PendingDeleteBrush(HBRUSH brush);
