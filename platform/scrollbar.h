// Scroll bars of a window, kept as Windows keeps them: per bar a range, a
// position that stays inside it, and whether the bar is shown. Headless
// windows keep the numbers only; a frame shows them with ScrollBarWidget
// (scrollbar_widget.h), whose clicks and drags come back as WM_VSCROLL /
// WM_HSCROLL with the Windows request codes (low word) and the thumb
// position (high word).
#pragma once
#include "platform/types.h"

#include <functional>

enum : int { SB_HORZ = 0, SB_VERT = 1 };
enum : int {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};

// Returns the previous position. The new one is clamped to the range.
int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw);
int GetScrollPos(HWND hwnd, int bar);
// A range whose maximum is below its minimum is taken as empty (min, min).
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool redraw);
void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
// How much one page shows: the length of the thumb (0: a default thumb).
void SetScrollPage(HWND hwnd, int bar, int page);
int GetScrollPage(HWND hwnd, int bar);
void ShowScrollBar(HWND hwnd, int bar, bool show);
bool IsScrollBarShown(HWND hwnd, int bar);

// Called after every change of a bar of hwnd (how the frame follows).
using ScrollBarListener = std::function<void(int bar)>;
void SetScrollBarListener(HWND hwnd, ScrollBarListener listener);
