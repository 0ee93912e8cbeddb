/*
 * Writes AT commands to a serial port and reads the modem's answers back as text lines. Every read
 * goes through HMInputLine, which cuts the bytes into lines; HayesClassify then names each line,
 * and awaitResult loops until one is final. HMSendString leaves a mark in okPending that the next
 * HMWaitForOK uses up, while HMReset and HMDial clear it and only send, so their callers read the
 * answer themselves.
 */
#include "libs/zel500/hayes.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr long kCommandAnswerMs = 4000;

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool is(const char* line, const char* word, const char* code) {
    return std::strcmp(line, word) == 0 || std::strcmp(line, code) == 0;
}

// Our own command coming back from a modem with echo on.
bool isEcho(const char* line) {
    return (line[0] == 'A' || line[0] == 'a') && (line[1] == 'T' || line[1] == 't');
}

// Reads lines until a final result or the time is up.
int awaitResult(SerialPort* port, long ms) {
    long end = ElapsedTime() + ms;
    char line[256];
    for (;;) {
        // The time left is worked out again for each line, so a stream of information text cannot
        // stretch the wait by restarting it.
        long left = end - ElapsedTime();
        if (left <= 0) return HM_NO_ANSWER;
        int n = HMInputLine(port, left, line, sizeof line);
        if (n < 0) return HM_NO_ANSWER;
        if (n == 0 || isEcho(line)) continue;
        switch (HayesClassify(line)) {
        case HAYES_OK:
            return 0;
        case HAYES_ERROR:
        case HAYES_NO_CARRIER:
        case HAYES_NO_DIALTONE:
        case HAYES_NO_ANSWER:
        case HAYES_BUSY:
            return HM_ERROR;
        default:
            break; // information text (ATI and the like)
        }
    }
}

bool usable(const SerialPort* port) {
    return port && port->handle >= 0;
}

} // namespace

HayesResult HayesClassify(const char* line) {
    while (*line == ' ')
        ++line;
    if (is(line, "OK", "0")) return HAYES_OK;
    if (is(line, "ERROR", "4")) return HAYES_ERROR;
    // The words from here on match by prefix, so CONNECT 9600 counts, while a numeric code must be
    // the whole line: 1 is a connect, 12 is HAYES_OTHER.
    if (startsWith(line, "CONNECT") || std::strcmp(line, "1") == 0) return HAYES_CONNECT;
    if (startsWith(line, "BUSY") || std::strcmp(line, "7") == 0) return HAYES_BUSY;
    if (startsWith(line, "NO CARRIER") || std::strcmp(line, "3") == 0) return HAYES_NO_CARRIER;
    if (startsWith(line, "NO DIALTONE") || std::strcmp(line, "6") == 0) return HAYES_NO_DIALTONE;
    if (startsWith(line, "NO ANSWER") || std::strcmp(line, "8") == 0) return HAYES_NO_ANSWER;
    if (startsWith(line, "RINGING")) return HAYES_RINGING;
    return HAYES_OTHER;
}

long HayesConnectSpeed(const char* line) {
    if (std::strlen(line) < 9) return 0;
    long speed = 0;
    for (const char* p = line + 8; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        int digit = *p - '0';
        // Tested before multiplying, so the number cannot overflow. With a 32-bit int, 214748364
        // followed by 7 still fits; followed by 8 it is held at INT_MAX.
        if (speed > (INT_MAX - digit) / 10) return INT_MAX;
        speed = speed * 10 + digit;
    }
    return speed;
}

int HMReset(SerialPort* port) {
    // The telephony layer owns the modem of its lines: no commands of ours.
    if (!usable(port) || port->fromTapi) return HM_REFUSED_PORT;
    // An OK from an earlier command must not pass for the answer to this reset.
    port->okPending = false;
    return WriteString(port, "ATZ\r", -1) == 4 ? 0 : HM_ERROR;
}

int HMWaitForOK(SerialPort* port, long ms, int) {
    if (!usable(port)) return HM_NO_ANSWER;
    // HMSendString has already read this OK off the port, so waiting for it again would run into
    // the time limit. The mark serves one wait only.
    if (port->okPending) {
        port->okPending = false;
        return 0;
    }
    return awaitResult(port, ms);
}

int HMSendString(SerialPort* port, const char* command) {
    if (!usable(port) || !command) return HM_NO_ANSWER;
    port->okPending = false;
    std::string text = command;
    if (text.empty() || text.back() != '\r') text += '\r';
    if (WriteString(port, text.c_str(), int(text.size())) != int(text.size())) return HM_ERROR;
    int result = awaitResult(port, kCommandAnswerMs);
    port->okPending = result == 0;
    return result;
}

void HMSetDialingMethod(SerialPort* port, int method) {
    if (port) port->dialMethod = method == 1 ? 'P' : 'T';
}

int HMDial(SerialPort* port, const char* number) {
    if (!usable(port) || !number) return HM_ERROR;
    port->okPending = false;
    // With tone dialling, 123 goes out as ATDT123 and a CR. A result of 0 only says that the
    // command was written whole.
    std::string text = std::string("ATD") + port->dialMethod + number + "\r";
    return WriteString(port, text.c_str(), int(text.size())) == int(text.size()) ? 0 : HM_ERROR;
}

int HMInputLine(SerialPort* port, long ms, char* line, int size) {
    if (!line || size <= 0) return 0;
    line[0] = 0;
    if (!usable(port)) return 0;
    long end = ElapsedTime() + ms;
    int n = 0;
    for (;;) {
        long left = end - ElapsedTime();
        if (left <= 0) break; // a line that never ends (a flood) ends here
        int c = port->ReadByteWait(int(left));
        // Text gathered before the end is still returned as a line; the code itself goes back only
        // when there is none.
        if (c == PORT_HUNG_UP || c == PORT_GAVE_UP) {
            // Nothing more will come: the caller must not wait on.
            if (n == 0) return c;
            break;
        }
        if (c < 0) break; // time-out
        // With CR LF the CR ends the line, and the LF left over is skipped by the next call, which
        // has no text yet.
        if (c == '\r' || c == '\n') {
            if (n > 0) break;
            continue;
        }
        if (c == 0) continue; // a line is text: a NUL would cut it short
        // Bytes past size - 1 are read but not stored, which keeps room for the closing NUL.
        if (n < size - 1) line[n++] = char(c);
    }
    line[n] = 0;
    return n;
}
