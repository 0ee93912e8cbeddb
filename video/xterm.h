// The xterm additions a host option turns on: absolute cursor columns and
// rows, repeating the preceding character, erasing in the current
// background colour and the 256-colour and bright SGR values, mapped onto
// the sixteen colours a cell can show. Off, every one of them is ignored.
#pragma once
#include "video/context.h"

inline bool XtermSequences(const EmulatorState* es) {
    return es->xtermSequences != 0;
}

// CSI Ps G (CHA) and CSI Ps ` (HPA): the cursor to column Ps.
void XtermCursorColumn(TerminalContext* ctx);
// CSI Ps d (VPA): the cursor to row Ps, within the region in origin mode.
void XtermCursorRow(TerminalContext* ctx);
// CSI Ps b (REP): the character left of the cursor Ps times more; at most
// a screenful, whatever the count.
void XtermRepeat(TerminalContext* ctx);

// What an erase or a scroll fills with: fill itself, or with the option on
// fill in the current background colour when that is one of the ANSI
// colours (back-colour erase).
CellAttr BackColorErase(const EmulatorState* es, CellAttr fill);

// The xterm SGR values at params[i]: 90-97, 100-107, 38;5;n, 48;5;n,
// 38;2;r;g;b and 48;2;r;g;b. Returns how many parameters were used, 0 when
// params[i] is none of them or the option is off.
int ApplyXtermSgr(TerminalContext* ctx, int i, int last);

// The shown colour nearest to xterm colour n (0-255) or to r, g, b: a PC
// colour index 0-7, plus 8 when only the bright entry is nearer (a
// foreground drawn bright through bold).
int NearestXtermColor(const TerminalContext* ctx, int n, bool brightAllowed);
int NearestRgbColor(const TerminalContext* ctx, int r, int g, int b, bool brightAllowed);
