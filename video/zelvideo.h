// Public interface of libzelvideo, the terminal emulation library. The main
// program owns the records (context.h) and calls these on the window thread.
#pragma once
#include "video/context.h"

// Lifecycle, sizing and clearing. Results are 1 unless stated.
int CreateTTYInfo(HWND hwnd, TerminalContext* ctx);
int DestroyTTYInfo(HWND hwnd, TerminalContext* ctx);
int ResetTTYScreen(HWND hwnd, TerminalContext* ctx);
int ResetScreenBuffer(TerminalContext* ctx);
int Clearscreenhold(TerminalContext* ctx);
int ClearTheScreen(TerminalContext* ctx);
int BlankScreen(TerminalContext* ctx);
int InitializeNP(HWND hwnd, TerminalContext* ctx);
int SetEmulatorDefaults(TerminalContext* ctx, int colors, int rows, int cols, int scrollLines);
// Returns the attribute it set.
int SetEmulatorColors(TerminalContext* ctx, int colors);
EmulatorState* SetEmulatorMode(EmulatorState* es, int emulation);
int CloseEmulatorScreen(EmulatorState* es);
// Returns the new scrollBottom.
int SetScrollLimits(EmulatorState* es, TerminalContext* ctx);
// Returns frameHeight.
int AdjustFrame(TerminalContext* ctx);
int DoSize(HWND hwnd, TerminalContext* ctx);
int SizeTTY(HWND hwnd, TerminalContext* ctx, int clientHeight, int unused);

// Focus and caret.
int SetTTYFocus(HWND hwnd, TerminalContext* ctx);
int KillTTYFocus(HWND hwnd, TerminalContext* ctx);
int CreateTheCurser(HWND hwnd, TerminalContext* ctx);
int SetTheCursor(TerminalContext* ctx, int row, int col);
int SetEmulatorCursor(TerminalContext* ctx, int row, int col);
int ToggleCursor(TerminalContext* ctx, int show);

// Host data. The block may be changed in place (upper-half shifts).
void SetEmulatorData(TerminalContext* ctx, unsigned char* data, int length);

// Scrollback list.
EmulatorState* DeleteTopLine(EmulatorState* es);
ScrollbackLine* GetScreenLineFromY(EmulatorState* es, int n);

// The terminal reset of RIS and SetEmulatorDefaults; the scrollback stays.
void TerminalReset(TerminalContext* ctx);

// A DEC locator report for the pointer at client pixel (x, y) with event
// code event (1 the host's request, 10 a move, else a button code) into
// out; returns its length, 0 when none is due.
int BuildLocatorReport(TerminalContext* ctx, int x, int y, int event, char* out, int size);
