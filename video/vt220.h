// VT220/VT320 additions: reports, character sets and shifts, protection,
// keyboard lights, the DEC locator and control selection. The engine and
// the ANSI command set call these at the points named on each; the parser
// state is already PS_GROUND when an escape or control-sequence final is
// called. The printer controller is in printer.h.
#pragma once
#include "video/context.h"
#include "video/printer.h"

// Ground-state ENQ: the answerback (or the default identification).
void Vt220Answerback(TerminalContext* ctx);
// ESC Z.
void Vt220Identify(TerminalContext* ctx);
// ESC N, ESC O.
void Vt220SingleShift(TerminalContext* ctx, unsigned char b);
// ESC n, ESC o.
void Vt220LockingShift(TerminalContext* ctx, unsigned char b);
// ESC V, ESC W.
void Vt220Protection(TerminalContext* ctx, unsigned char b);
// ESC |, ESC }.
void Vt220UpperHalf(TerminalContext* ctx);
// ESC ~.
void Vt220LockG1UpperHalf(TerminalContext* ctx);

// States 4 and 5 (after ESC ( and ESC )): one byte; must leave the state
// (BS keeps it).
void Vt220DesignateG0(TerminalContext* ctx, unsigned char b);
void Vt220DesignateG1(TerminalContext* ctx, unsigned char b);
// State 25 (ESC space, or CSI ... space): the final; must leave the state.
void Vt220SpaceFinal(TerminalContext* ctx, unsigned char b);
// State 23 (CSI ... quotation mark): the final; must leave the state.
void Vt220QuoteFinal(TerminalContext* ctx, unsigned char b);
// State 9 (CSI ... '): the locator final; must leave the state.
void Vt220LocatorFinal(TerminalContext* ctx, unsigned char b);

// Control-sequence finals c, n, x, q (i is in printer.h).
void Vt220DeviceAttributes(TerminalContext* ctx);
void Vt220DeviceStatus(TerminalContext* ctx);
void Vt220TerminalParameters(TerminalContext* ctx);
void Vt220LoadLeds(TerminalContext* ctx);
// The answer to CSI c of an emulation, as written with 7-bit controls.
const char* Vt220IdentityOf(int emulation);
// CSI > c: the secondary device attributes (VT220 and VT320 only).
void Vt220SecondaryDeviceAttributes(TerminalContext* ctx);
