// The modem connection: port, initialisation, dialling, line control and
// the reads the script interpreter does itself. One serial line per program.
#pragma once
#include "platform/types.h"

struct TerminalContext;

// Results of ModemDial besides a connect speed (>= 1 connected).
enum : int { MODEM_DIAL_FAILED = 0, MODEM_DIAL_BUSY = 2, MODEM_DIAL_TIMEOUT = 3 };

// Opens or reconfigures the port from the settings.
bool ModemOpenPort(TerminalContext* ctx);
// The session controller's modem connect: port, idle function, reader thread.
bool ModemOpenConnection(HWND window, TerminalContext* ctx);
// Dials number; the connect speed, MODEM_DIAL_BUSY, MODEM_DIAL_TIMEOUT or 0.
int ModemDial(TerminalContext* ctx, const char* number);
bool ModemInitialise(TerminalContext* ctx);
// The port on a descriptor the telephony layer handed over for its call,
// with the idle function and the reader thread.
bool ModemOpenTapiLine(TerminalContext* ctx, int descriptor);
bool ModemHangUp(HWND window, TerminalContext* ctx);
void ModemAbortDial(TerminalContext* ctx);
// WM_COMMNOTIFY of the main window.
void ModemOnCommNotify(HWND window, TerminalContext* ctx, LPARAM parameter);
int ModemSendByte(TerminalContext* ctx, unsigned char byte);
// 0 when no port is open.
int ModemSendString(TerminalContext* ctx, const char* text);
void ModemSendBreak(int milliseconds);
// Raises (1) or drops (0) DTR while a modem connection holds the port.
void ModemSetDtr(TerminalContext* ctx, int on);
// At most one received byte, or -1 (none came, no port, disconnecting).
int ModemReadByte(TerminalContext* ctx);

// The "&Test" button: makes Modem Test the current host when not connected,
// connects and runs ModemDiscover.
void ModemDiscoverStart(HWND window, TerminalContext* ctx);
// Tries the Hayes commands of a setup string one by one and, when the
// modem takes the whole string, makes it the setup string. Progress goes
// to the screen.
bool ModemDiscover(TerminalContext* ctx);
