// Operations of other folders that the interpreter needs and that are not
// in the tree yet. Each has a harmless weak stand-in in pending.cpp, which a
// real definition replaces without a link clash.
#pragma once

struct TerminalContext;

// Sets the emulation of the window (names, status field 3, emulator mode),
// as the session controller does when a host is applied.
void SetSessionEmulation(TerminalContext* ctx, int emulation);
