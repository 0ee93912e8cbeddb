// The caret: one per program, owned by one window, drawn by that window's
// widget over its back buffer.
#pragma once
#include "platform/types.h"

bool CreateCaret(HWND hwnd, int width, int height);
void DestroyCaret();
void SetCaretPos(int x, int y);
bool ShowCaret(HWND hwnd);
bool HideCaret(HWND hwnd);

struct CaretState {
    HWND owner = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    int hideCount = 1; // visible at 0; a new caret starts hidden
};
const CaretState& GetCaretState();

// A paint of hwnd reaches the screen now: the caret's changes waiting for
// their frame go with it, so the caret never trails the text it follows.
void ShowCaretWithPaint(HWND hwnd);
