// The bar's one-line input box: a child window whose text is its window
// text. Control characters typed into it go to the bar's parent.
#pragma once
#include "statbar/record.h"

constexpr int kInputBoxId = 2000;
constexpr int kInputBoxMax = 255;

void RegisterStatusInputBoxClass();
HWND CreateStatusInputBox(HWND bar, const LogFont& font);
// Moves the box to x 6, the box's top, the bar width minus 12.
void PlaceStatusInputBox(HWND box, const StatusBarRecord* rec, int barWidth);
LRESULT StatusInputBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
