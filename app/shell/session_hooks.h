// What the session controller asks of the main window while it connects
// and disconnects: host loading, the terminal reset, status pictures, menu
// states, Num Lock and the return to the live screen.
#pragma once

struct TerminalContext;

// The telnet socket and the modem port as the session's lines.
void InstallTransports();
// Installs the hooks and the lines and makes ctx the session's window.
void ConnectSessionToWindow(TerminalContext* ctx);
