// The caret calls the engine makes on every run and sequence: the bodies
// of SetEmulatorCursor and ToggleCursor, called directly inside the library.
#pragma once
#include "video/context.h"
#include "video/export.h"

// Moves the caret to (row, col) while connected.
ZELVIDEO_API void CaretFollowCursor(TerminalContext* ctx, int row, int col);
ZELVIDEO_API void CaretShow(TerminalContext* ctx, bool show);
// Shows the caret at the cell a data block left it in.
void ShowOwedCaret(TerminalContext* ctx);
