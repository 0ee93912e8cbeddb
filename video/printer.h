// The printer controller: CSI ... i on the display path, and the byte
// filter that feeds printBuffer while printMode is not 0. The main window
// takes printBuffer on notification 926 (full) and on every 925.
#pragma once
#include "video/context.h"

constexpr int kPrintBufferSize = 2048;
// printDetect[0..3] are the candidates of the filter; this slot counts the
// held bytes that were printed before a hold (the engine's).
constexpr int kHeldPrintedSlot = 4;
// And this one the column count (80 or 132) a column switch of the block
// being read still owes the window: 0 when none.
constexpr int kColumnsOwedSlot = 5;

// Control-sequence final i, by its last parameter.
void Vt220MediaCopy(TerminalContext* ctx);

// The printer filter: runs while printMode is not 0 over data[0..length)
// and returns how many bytes it took (the end of printing included).
int Vt220PrinterFilter(TerminalContext* ctx, const unsigned char* data, int length);

// One byte into printBuffer; a full buffer is handed over (926) first.
void PrinterPutByte(EmulatorState* es, unsigned char b);
