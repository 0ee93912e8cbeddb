// Reset Terminal: the terminal screen back to the emulation's initial state
// (before each connect and from the Edit menu).
#pragma once
#include "platform/types.h"

struct TerminalContext;

void ResetTerminalScreen(HWND hwnd, TerminalContext* ctx);
