// The external SSH client that forwards a local port to the host.
#pragma once

struct TerminalContext;

// Starts the client before the telnet connection to 127.0.0.1; failures
// are shown and the connect goes on.
void SshClientStart(TerminalContext* ctx);
void SshClientStop(TerminalContext* ctx);
