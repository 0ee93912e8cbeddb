// The Hayes dialogue on a port: reset, commands answered OK or ERROR,
// dialling and the modem's response lines. Every wait runs the idle
// function and ends at its time limit or when the idle function gives up.
#pragma once
#include "libs/zel500/serial_port.h"

// Results of a command besides OK (0).
enum : int { HM_ERROR = -1, HM_NO_ANSWER = -2, HM_REFUSED_PORT = -3 };

// Sends the reset command; negative when this port cannot be reset (a line
// of the telephony layer, a closed port).
int HMReset(SerialPort* port);
// Waits up to ms for an OK; 0 when one came (or one came since the last
// command and was not yet waited for), else HM_ERROR / HM_NO_ANSWER.
int HMWaitForOK(SerialPort* port, long ms, int flags);
// Sends command (a CR is added when it has none) and reads the answer
// (up to 4 s): 0 for OK.
int HMSendString(SerialPort* port, const char* command);
// 0 tone, 1 pulse.
void HMSetDialingMethod(SerialPort* port, int method);
// Sends the dial command for number and returns; the answer comes as lines.
int HMDial(SerialPort* port, const char* number);
// One response line (CR or LF ends it, empty lines are skipped), cut to
// size - 1 characters (NULs dropped); the rest of a longer line is dropped. The length;
// 0 with an empty line when none came within ms; PORT_HUNG_UP or PORT_GAVE_UP
// (line empty) when no line can come.
int HMInputLine(SerialPort* port, long ms, char* line, int size);

// What a modem line is, by its text (shared with the fuzz target).
enum HayesResult {
    HAYES_OTHER,
    HAYES_OK,
    HAYES_ERROR,
    HAYES_CONNECT,
    HAYES_BUSY,
    HAYES_NO_CARRIER,
    HAYES_NO_DIALTONE,
    HAYES_NO_ANSWER,
    HAYES_RINGING
};
HayesResult HayesClassify(const char* line);
// The speed of a "CONNECT n[/...]" line: the decimal number from its ninth
// character, saturated; 0 when none.
long HayesConnectSpeed(const char* line);
