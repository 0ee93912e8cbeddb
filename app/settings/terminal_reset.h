// Reset Terminal: the terminal screen back to the emulation's initial state
// (before each connect and from the Edit menu).
#pragma once
#include "platform/types.h"

struct TerminalContext;

void ResetTerminalScreen(HWND hwnd, TerminalContext* ctx);

// The window's emulation (a script's EMULATE): names, status field 3 and
// the emulator's mode.
void SetSessionEmulation(TerminalContext* ctx, int emulation);
