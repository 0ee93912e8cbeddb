// What the main window does around the phone directory.
#pragma once
#include "platform/types.h"

struct TerminalContext;

// Command 10002: the dialog, then the host reloaded (or the SmartButtons and
// status bar renewed when the current host changed), the title, the connect.
void PhoneDirectoryCommand(HWND window, TerminalContext* ctx);

// The status bar made again with the fields of the current state (a new
// host, or its input box switched on or off).
void RebuildStatusBar(HWND window, TerminalContext* ctx);
