// Where keyboard output leaves this folder: the session's send and display
// operations and the few window services the keyboard uses. Tests replace
// the whole set with a sink that records what would reach the wire.
#pragma once
#include "video/context.h"

struct KeyboardOutput {
    // Through the telnet engine on TCP/IP (IAC doubled), to the port on a
    // modem line; echoed locally by the session when local echo is on.
    int (*sendHostByte)(TerminalContext* ctx, unsigned char b);
    // Raw to the socket, or byte by byte to the port.
    int (*sendHostData)(TerminalContext* ctx, const unsigned char* data, int length);
    int (*sendHostString)(TerminalContext* ctx, const char* text);
    // Local display through the emulator.
    void (*showLocal)(TerminalContext* ctx, const unsigned char* data, int length);
    void (*setStatusText)(TerminalContext* ctx, const char* text);
    void (*telnetAbortOutput)(TerminalContext* ctx);
    void (*showOutputSuspended)(TerminalContext* ctx, int on);
    void (*openHelp)(TerminalContext* ctx);
    // Brings a scrolled-back view to the live screen and shows the caret.
    void (*showLiveScreen)(TerminalContext* ctx);
    // Lets pending window messages be dispatched.
    void (*pumpMessages)(TerminalContext* ctx);
};

// The operations in force.
const KeyboardOutput& KeyOut();
// Installs a replacement set (tests); null restores the session's own.
void SetKeyboardOutput(const KeyboardOutput* out);
