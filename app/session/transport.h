// The line a session talks over: one table of operations per kind of
// connection (the telnet socket, the modem port), chosen by the context's
// connectionType. The session controller and the commands call only this
// table, so a new kind of line is one more table, not one more branch.
#pragma once
#include "platform/types.h"

struct TerminalContext;

// Connection types of the terminal context (the settings' "network" key).
enum : int { CONNECTION_MODEM = 1, CONNECTION_TCPIP = 2 };

// Where a connect goes: the name shown while connecting, the address (or ""
// to look the name up) and the port. A modem ignores it and dials later.
struct TransportTarget {
    const char* display;
    const char* address;
    int port;
};

// Every member but name may be null where the line has no such thing; the
// callers then do nothing (or fail, for open).
struct Transport {
    const char* name; // the status bar's line pane: "TCP/IP", "Modem"
    // Loads what the line needs before a connect (the socket layer, the SSH forward).
    void (*prepare)(TerminalContext* ctx);
    // 1 open, 0 failed (the reason shown), -1 the line's library is missing.
    int (*open)(HWND window, TerminalContext* ctx, const TransportTarget& target);
    // Once open: dials number, 1 when connected.
    int (*dial)(TerminalContext* ctx, const char* number);
    // Modem Test: the user talks to the modem itself.
    void (*directMode)(TerminalContext* ctx);
    // Stops a connect or dial under way.
    void (*abortConnect)(TerminalContext* ctx);
    // Lets go of the line at the start of a close (or a failed connect).
    void (*release)(TerminalContext* ctx);
    // Ends the call once the close is done; the hang-up result, 0 when none.
    int (*hangUp)(TerminalContext* ctx);
    // Takes the line back after a started program had the port.
    void (*resume)(TerminalContext* ctx);
    // Bytes as they are; the count sent, or <= 0 on failure.
    int (*send)(TerminalContext* ctx, const unsigned char* bytes, int count);
    // One typed byte with the line's own rules (telnet: CR rules, 255 doubled).
    int (*sendTyped)(TerminalContext* ctx, unsigned char byte);
    // Received bytes through the line's own decoding to the screen (a replayed trace).
    void (*deliver)(HWND window, TerminalContext* ctx, const unsigned char* bytes, int count);
    // Stops (1) or restarts (0) taking the host's bytes.
    void (*holdReceive)(TerminalContext* ctx, int hold);
    // A message of the line's own: socket events (1124) and lookups (1125).
    void (*receive)(HWND window, TerminalContext* ctx, UINT message, WPARAM wParam, LPARAM lParam);
    void (*sendBreak)(TerminalContext* ctx, int milliseconds);
    // Asks the host to drop the output under way (telnet Abort Output).
    void (*abortOutput)(TerminalContext* ctx);
    // The screen's new size for the host (telnet NAWS).
    void (*windowSize)(TerminalContext* ctx, int columns, int rows);
    void (*setDtr)(TerminalContext* ctx, int on);
    // The system's words for the last failure ("Connection refused"), "" for none.
    const char* (*lastError)();
};

// The table for a connection type; the start-up installs them. A type with
// none gets a line that never opens and sends nothing.
void RegisterTransport(int connectionType, const Transport* transport);
const Transport& TransportFor(int connectionType);
const Transport& TransportOf(const TerminalContext* ctx);
