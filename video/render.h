// Repainting cells. The engine asks for repaints only here, with the rows
// and columns a command changed; painting itself (runs, fonts, colours,
// blinking) lives in render.cpp.
#pragma once
#include "video/context.h"
#include "video/export.h"

// Repaints rows rowFrom .. rowTo - 1, columns colFrom .. colTo - 1, hiding
// the caret meanwhile.
ZELVIDEO_API void DoRefresh(TerminalContext* ctx, int rowFrom, int rowTo, int colFrom, int colTo);
