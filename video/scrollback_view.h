// Viewing the scrollback: while the view is moved back the live screen waits
// in the hold area and the cell buffers show saved lines.
#pragma once
#include "video/context.h"
#include "video/export.h"

// Moves the view back (delta < 0) or forward (delta > 0) by up to |delta|
// lines and repaints the scroll region. Returns 1.
ZELVIDEO_API int Scroll_Lines(EmulatorState* es, TerminalContext* ctx, int delta);
