// The ASCII protocol trace: hex dumps of every block sent and received, one
// line per telnet negotiation command and one per received sub-negotiation.
// One trace file per program; every writer is a no-op while none is open.
#pragma once
#include <cstdio>

// A full dump line is 78 characters, new line included.
constexpr int kTraceLineLength = 78;

bool TraceOpen(const char* path); // replaces an existing file
void TraceClose();
bool TraceIsOpen();

// direction '<' received, '>' sent; lines of up to 16 bytes.
void TraceDump(char direction, const unsigned char* bytes, int count);
// direction '<' received ("<RCVD"), anything else sent ("SENT"); verb is
// WILL, WONT, DO or DONT as its command byte.
void TraceOption(char direction, int verb, int option);
void TraceSubOption(char direction, const unsigned char* bytes, int count);

// The formatting behind the writers, for the replay and for tests. Each
// returns the length written to out (always NUL-terminated, cut to size).
int FormatDumpLine(char* out, int size, char direction, int offset, const unsigned char* bytes,
                   int count);
int FormatOptionLine(char* out, int size, char direction, int verb, int option);
int FormatSubOptionLine(char* out, int size, const unsigned char* bytes, int count);
// Name of an option code for the trace: 0 to 39 by name, 255 "EXOPL",
// null otherwise.
const char* TelnetOptionName(int option);

// Takes the received bytes of one trace line ("< 0x0000  41 42 ..."): up
// to 16; 0 for any other line.
int ParseReceivedDumpLine(const char* line, unsigned char* out);
