// Public interface of libzelvideo, the terminal emulation library. The main
// program owns the records (context.h) and calls these on the window thread.
#pragma once
#include "video/context.h"
#include "video/export.h"

// Lifecycle, sizing and clearing. Results are 1 unless stated.
ZELVIDEO_API int CreateTTYInfo(HWND hwnd, TerminalContext* ctx);
ZELVIDEO_API int DestroyTTYInfo(HWND hwnd, TerminalContext* ctx);
ZELVIDEO_API int ResetTTYScreen(HWND hwnd, TerminalContext* ctx);
ZELVIDEO_API int ResetScreenBuffer(TerminalContext* ctx);
ZELVIDEO_API int Clearscreenhold(TerminalContext* ctx);
ZELVIDEO_API int ClearTheScreen(TerminalContext* ctx);
ZELVIDEO_API int BlankScreen(TerminalContext* ctx);
ZELVIDEO_API int InitializeNP(HWND hwnd, TerminalContext* ctx);
ZELVIDEO_API int SetEmulatorDefaults(TerminalContext* ctx, int colors, int rows, int cols,
                                     int scrollLines);
// Returns the attribute it set.
ZELVIDEO_API int SetEmulatorColors(TerminalContext* ctx, int colors);
ZELVIDEO_API EmulatorState* SetEmulatorMode(EmulatorState* es, int emulation);
ZELVIDEO_API int CloseEmulatorScreen(EmulatorState* es);
// Returns the new scrollBottom.
ZELVIDEO_API int SetScrollLimits(EmulatorState* es, TerminalContext* ctx);
// Returns frameHeight.
ZELVIDEO_API int AdjustFrame(TerminalContext* ctx);
ZELVIDEO_API int DoSize(HWND hwnd, TerminalContext* ctx);
ZELVIDEO_API int SizeTTY(HWND hwnd, TerminalContext* ctx, int clientHeight, int unused);

// Focus and caret.
ZELVIDEO_API int SetTTYFocus(HWND hwnd, TerminalContext* ctx);
ZELVIDEO_API int KillTTYFocus(HWND hwnd, TerminalContext* ctx);
ZELVIDEO_API int CreateTheCurser(HWND hwnd, TerminalContext* ctx);
ZELVIDEO_API int SetTheCursor(TerminalContext* ctx, int row, int col);
ZELVIDEO_API int SetEmulatorCursor(TerminalContext* ctx, int row, int col);
ZELVIDEO_API int ToggleCursor(TerminalContext* ctx, int show);

// Host data. The block may be changed in place (upper-half shifts).
ZELVIDEO_API void SetEmulatorData(TerminalContext* ctx, unsigned char* data, int length);

// Scrollback list.
ZELVIDEO_API EmulatorState* DeleteTopLine(EmulatorState* es);
ZELVIDEO_API ScrollbackLine* GetScreenLineFromY(EmulatorState* es, int n);

// The terminal reset of RIS and SetEmulatorDefaults; the scrollback stays.
ZELVIDEO_API void TerminalReset(TerminalContext* ctx);

// A DEC locator report for the pointer at client pixel (x, y) with event
// code event (1 the host's request, 10 a move, else a button code) into
// out; returns its length, 0 when none is due.
ZELVIDEO_API int BuildLocatorReport(TerminalContext* ctx, int x, int y, int event, char* out,
                                    int size);
