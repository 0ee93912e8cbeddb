// Stand-ins until the serial side lands: no port is ever open, so every
// operation fails the way it does without a port. Weak, so the real
// definitions replace them without a link clash.
#include "app/modem/modem.h"

#define MODEM_STANDIN __attribute__((weak))

MODEM_STANDIN bool ModemOpenPort(TerminalContext*) {
    return false;
}
MODEM_STANDIN bool ModemOpenConnection(HWND, TerminalContext*) {
    return false;
}
MODEM_STANDIN int ModemDial(TerminalContext*, const char*) {
    return MODEM_DIAL_FAILED;
}
MODEM_STANDIN bool ModemInitialise(TerminalContext*) {
    return false;
}
MODEM_STANDIN bool ModemHangUp(HWND, TerminalContext*) {
    return false;
}
MODEM_STANDIN void ModemAbortDial(TerminalContext*) {}
MODEM_STANDIN void ModemOnCommNotify(HWND, TerminalContext*, LPARAM) {}
MODEM_STANDIN int ModemSendByte(TerminalContext*, unsigned char) {
    return 1; // a port write always reports success
}
MODEM_STANDIN int ModemSendString(TerminalContext*, const char*) {
    return 0;
}
MODEM_STANDIN void ModemSendBreak(int) {}
MODEM_STANDIN void ModemSetDtr(TerminalContext*, int) {}
MODEM_STANDIN int ModemReadByte(TerminalContext*) {
    return -1;
}
