// Name and address look-ups for the Resolve tool, and the Edit commands
// that type the local address into the session so the host can reach back.
#pragma once
#include <string>

struct TerminalContext;

constexpr int kResolveTextSize = 256;

// Resolves name (or the address text when name is not a dotted address)
// with reverse lookup; on success address (kResolveTextSize bytes) gets the
// dotted result and outName the name found. Failures are reported by the
// socket layer's own texts and box.
bool ResolveLookup(TerminalContext* ctx, const char* name, char* address, char* outName,
                   int outNameSize);

// The local machine's name and IPv4 address: with a session socket, the
// address of the interface it uses and the name found for it (the name is
// left as it was when none is found); otherwise the host name and its
// first address. What cannot be found is left unchanged.
void LocalHostIdentity(TerminalContext* ctx, std::string* outName, std::string* outAddress);

// Types the session socket's local address as if typed: form 1 the dotted
// address, form 0 "ftp <address>" and LF. Without a local socket name the
// status bar shows "Error (%d) getting local socket name".
void PasteLocalAddress(TerminalContext* ctx, int form);
