// Mouse selection on the screen buffers and the clipboard text made from
// it. A cell is selected while bit 11 of its attribute is set; selected
// cells are shown inverted directly on the device context, which is why the
// main program calls ResetHighLight after every repaint. Cells are addressed
// by linear numbers n = row * 132 + column.
#pragma once
#include "platform/dc.h"
#include "video/context.h"
#include "video/export.h"

// The mouse was dragged from cell number anchor to (row, col).
ZELVIDEO_API int Edit_DoSelect(HWND hwnd, HDC hdc, TerminalContext* ctx, int col, int row,
                               int anchor);
// Highlights count cells from (row, col) when they lie on one row.
ZELVIDEO_API int HighLightText(TerminalContext* ctx, int col, int row, int count);
// Re-inverts every selected cell (after a repaint).
ZELVIDEO_API int ResetHighLight(HWND hwnd, TerminalContext* ctx);
// The same for rows rowFrom .. rowTo - 1 (after a repaint of only those).
ZELVIDEO_API int ResetHighLightRows(HWND hwnd, TerminalContext* ctx, int rowFrom, int rowTo);
// Clears every selection bit and repaints the screen.
ZELVIDEO_API int HighLightOff(HWND hwnd, TerminalContext* ctx);
ZELVIDEO_API int Edit_ClearSelection(HWND hwnd, TerminalContext* ctx);
// Puts the selected text on the clipboard, then clears the selection.
ZELVIDEO_API int SaveClipBoard(HWND hwnd, TerminalContext* ctx);

// The clipboard text of the selection: selected characters of each selected
// row up to its last non-blank, rows joined by CR LF, video map applied, zero
// terminated. out holds at least rows * 132 + cols + 1 bytes; returns the
// length without the terminator.
ZELVIDEO_API int SelectionText(const TerminalContext* ctx, char* out, int capacity);
