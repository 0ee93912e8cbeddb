// The sixteen ANSI colours: built-in defaults, the [TERM] keys "AnsiColor%d"
// over them, and their place in the terminal's colour table.
#pragma once
#include "platform/types.h"

struct TerminalContext;

constexpr int kAnsiColorCount = 16;

// Palette entry of ANSI colour n: 0-7 for the normal, 16-23 for the bold ones.
int AnsiColorSlot(int n);
// The built-in colour of ANSI colour n.
COLORREF AnsiColorDefault(int n);
// Sets the palette's ANSI entries to the defaults, then to the keys present.
void ApplyAnsiColors(TerminalContext* ctx, const char* file);
// Writes "AnsiColor0" to "AnsiColor15" from the palette.
void WriteAnsiColors(TerminalContext* ctx, const char* file);
