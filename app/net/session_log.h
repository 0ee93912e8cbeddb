// Session log (screen lines leaving for the scroll-back, appended to a text
// file), the ASCII trace toggle and the trace replay.
#pragma once
#include "app/session/commands.h"
#include "platform/types.h"

struct TerminalContext;

// how 1 asks for the name, 2 uses the remembered one; other values do nothing.
void SessionLogToggle(HWND window, TerminalContext* ctx, int how);
void TraceToggle(HWND window, TerminalContext* ctx);
void TracePlay(HWND window, TerminalContext* ctx);
// Replays a trace file onto the screen; lineDelayMs between lines.
// Returns 0 when the file cannot be read.
int TracePlayFile(HWND window, TerminalContext* ctx, const char* path, int lineDelayMs);
