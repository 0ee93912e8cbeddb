// The modem line until the serial side lands: no port is ever open, so every
// operation fails the way it does without a port.
#include "app/modem/modem.h"
#include "app/standins/standins.h"

bool ModemOpenPort(TerminalContext*) {
    NoteStandinCall("ModemOpenPort");
    return false;
}
bool ModemOpenConnection(HWND, TerminalContext*) {
    NoteStandinCall("ModemOpenConnection");
    return false;
}
int ModemDial(TerminalContext*, const char*) {
    NoteStandinCall("ModemDial");
    return MODEM_DIAL_FAILED;
}
bool ModemInitialise(TerminalContext*) {
    NoteStandinCall("ModemInitialise");
    return false;
}
bool ModemHangUp(HWND, TerminalContext*) {
    NoteStandinCall("ModemHangUp");
    return false;
}
void ModemAbortDial(TerminalContext*) {
    NoteStandinCall("ModemAbortDial");
}
void ModemOnCommNotify(HWND, TerminalContext*, LPARAM) {
    NoteStandinCall("ModemOnCommNotify");
}
int ModemSendByte(TerminalContext*, unsigned char) {
    NoteStandinCall("ModemSendByte");
    return 1; // a port write always reports success
}
int ModemSendString(TerminalContext*, const char*) {
    NoteStandinCall("ModemSendString");
    return 0;
}
void ModemSendBreak(int) {
    NoteStandinCall("ModemSendBreak");
}
void ModemSetDtr(TerminalContext*, int) {
    NoteStandinCall("ModemSetDtr");
}
int ModemReadByte(TerminalContext*) {
    NoteStandinCall("ModemReadByte");
    return -1;
}
