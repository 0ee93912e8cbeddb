// The SSH forward: before the telnet connection opens, a configuration file
// for the SSH client is written and the client started with it; the telnet
// connection then goes to the client's local end of the forward
// (127.0.0.1, TELNETPORT). The client is an outside program; our own
// adapter, kelvane-ssh in the program directory, stands in when FSECUREDIR
// is empty.
#pragma once
#include <string>

struct TerminalContext;

constexpr const char* kSshAdapterName = "kelvane-ssh";
constexpr int kSshStartPauseMs = 1500;

// Starts the client; failures are shown and the connect goes on.
void SshClientStart(TerminalContext* ctx);
// Deletes the configuration file and asks the client to close.
void SshClientStop(TerminalContext* ctx);
// The client program: FSECUREDIR, or the adapter beside the program when
// that is empty and the adapter is there. Empty when there is none.
std::string SshClientProgram(const TerminalContext* ctx);
// The forward line of the configuration file.
std::string SshForwardLine(int telnetPort, const char* target);
// The stored cipher number as the configuration file names it.
const char* SshCipherName(int cipher);
