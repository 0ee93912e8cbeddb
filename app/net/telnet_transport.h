// The telnet socket as a session line.
#pragma once
#include "app/session/transport.h"

const Transport& TelnetTransport();

// The socket and lookup messages (1124, 1125) of the main window.
void SessionNetMessage(HWND window, TerminalContext* ctx, UINT message, WPARAM wParam,
                       LPARAM lParam);
