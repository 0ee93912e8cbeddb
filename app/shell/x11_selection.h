// The X11 conventions for the screen's selection (X11SELECT in [TERM]):
// a finished selection becomes PRIMARY, a double click selects a word, a
// triple click a row, the middle button pastes PRIMARY and Ctrl+Shift+C/V
// and Shift+Insert copy and paste. Off, none of it happens.
#pragma once
#include "platform/types.h"

struct TerminalContext;

bool X11SelectionOn(const TerminalContext* ctx);
// The selected text becomes the PRIMARY selection (nothing when empty).
void OfferPrimarySelection(const TerminalContext* ctx);
// The cells first .. last of the word around column col of a row of count
// cells: the run of non-blank cells, or of blank ones (NUL, space).
void WordAround(const unsigned char* chars, int count, int col, int* first, int* last);
// Selects the word around (row, col), or the whole row, as a drag over it
// would, and offers it as PRIMARY. Returns 1 when a cell was selected.
int SelectWordAt(HWND hwnd, TerminalContext* ctx, int row, int col);
int SelectRowAt(HWND hwnd, TerminalContext* ctx, int row);
// The edit command of a key (CMD_COPY, CMD_PASTE) with the conventions on:
// Ctrl+Shift+C, Ctrl+Shift+V, Shift+Insert; 0 for any other key.
int X11EditCommand(const TerminalContext* ctx, WPARAM vk, bool control, bool shift);
