// Emulation numbers with the name shown in lists and on the status bar and
// the terminal type each reports by default.
#pragma once

struct TerminalContext;

// The name of the emulation, or "" for a number that names none.
const char* EmulationName(int emulation);
// Stores the name and the default terminal type in the emulator record.
void SetEmulationNames(TerminalContext* ctx, int emulation);
