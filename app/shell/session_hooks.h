// What the session controller asks of the main window while it connects
// and disconnects: host loading, the terminal reset, status pictures, menu
// states, Num Lock and the return to the live screen.
#pragma once

struct TerminalContext;

// Installs the hooks and makes ctx the session's window.
void ConnectSessionToWindow(TerminalContext* ctx);
