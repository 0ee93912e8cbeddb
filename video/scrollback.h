// The scrollback list: every line an index or scroll leaves is saved here
// (and written to the capture file and the session log).
#pragma once
#include "video/context.h"
#include "video/export.h"

// Saves the cursor's row as the newest line; at capacity the oldest goes.
ZELVIDEO_API void AppendScrollbackLine(TerminalContext* ctx);

// The text written to the capture file and log for one row: characters up
// to the first 0 or cols, trailing blanks, CR and LF removed, then CR LF.
// out must hold kRowStride + 2 bytes; returns the length.
int ScrollbackLineText(const unsigned char* chars, int cols, char* out);
