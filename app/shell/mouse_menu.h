// The right-button popup: shown at the click, its commands 17000..17023 run
// on the word or the screen under the remembered click position.
#pragma once
#include "platform/types.h"

#include <string>

struct TerminalContext;

// Shows the popup at client point (x, y); the chosen item comes back as a
// command. Headless windows show nothing.
int TrackMousePopup(TerminalContext* ctx, int x, int y);
// Runs a popup command. Print items wait for printing.
void MouseMenuCommand(HWND hwnd, TerminalContext* ctx, int command);
// "Start BBS Internet Door" on a modem connection: the first dotted address
// in text (or 0.0.0.0) becomes the script's address, then BBScript runs
// against the connection. Returns the script's result, 0 when not run.
int StartBbsDoor(HWND hwnd, TerminalContext* ctx, const char* text);
// The screen row (as text, NUL as blank) and column under client point.
std::string RowTextAt(const TerminalContext* ctx, int x, int y, int* column);
// Whether the popup command has working code in this build.
bool MouseCommandAvailable(int command);
