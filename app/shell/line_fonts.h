// The line-drawing fonts of the screen, made new whenever the screen font
// changes: the library draws DEC special graphics with them.
#pragma once
#include "platform/types.h"

struct TerminalContext;

// Builds lineDrawFont, lineDrawUnderlineFont and altLineDrawFont for the
// current cell and sets the emulator's lineDrawMode and poundLatin1 from the
// screen font. Call after every ResetTTYScreen.
void DeriveLineFonts(TerminalContext* ctx);
// ResetTTYScreen followed by DeriveLineFonts: what a font change needs.
void ResetScreenFonts(HWND hwnd, TerminalContext* ctx);
