// Emulation variants: VT52 escape mode, SCO-ANSI, VORIZU, IBM-3101, and the
// host definition and capture sequences (CSI =). Called by the engine and
// the ANSI command set at the points named on each.
#pragma once
#include "video/context.h"

// Escape finals whose meaning depends on the emulation or VT52 mode:
// < F G I J K L always, D and H while vt52Mode is set.
void VariantEscapeFinal(TerminalContext* ctx, unsigned char b);
// SCO-ANSI control-sequence finals S T a z, and f in SCO-ANSI. Counts come
// straight from the host: S needs no more than rows + scrollbackCapacity
// indexes, T no more than the region height.
void VariantCsiFinal(TerminalContext* ctx, unsigned char b);
// CSI ' in SCO-ANSI (a column move); the parser then returns to ground.
void VariantScoColumn(TerminalContext* ctx);
// Private modes 26 and 27 (SCO-ANSI screen height).
void VariantScreenHeightMode(TerminalContext* ctx, int mode);
// SGR 34 and 37 after the ordinary handling (VORIZU).
CellAttr VariantSgrColor(TerminalContext* ctx, CellAttr a, int v);

// State 1 for IBM-3101: the byte after ESC.
void Ibm3101Escape(TerminalContext* ctx, unsigned char b);
// State 8: the IBM-3101 attribute byte; must leave the state.
void Ibm3101Attribute(TerminalContext* ctx, unsigned char b);
// States 6 and 7: direct cursor address (ESC Y row column).
void DirectCursorRow(TerminalContext* ctx, unsigned char b);
void DirectCursorCol(TerminalContext* ctx, unsigned char b);
// State 26: the final after CSI = (not SCO-ANSI).
void EqualsFinal(TerminalContext* ctx, unsigned char b);
// State 35: one byte of a SCO-ANSI colour sequence.
void ScoColorByte(TerminalContext* ctx, unsigned char b);
