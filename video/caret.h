// The caret calls the engine makes on every run and sequence: the bodies
// of SetEmulatorCursor and ToggleCursor, called directly inside the library.
#pragma once
#include "video/context.h"

// Moves the caret to (row, col) while connected.
void CaretFollowCursor(TerminalContext* ctx, int row, int col);
void CaretShow(TerminalContext* ctx, bool show);
