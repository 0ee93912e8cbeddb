// The encrypted login: after the connection opens, the client proves that it
// knows the pass phrase it shares with the server by answering an 8-byte
// challenge; from then on both directions pass through DES streams keyed
// from the challenge and the phrase. Without the DES library
// (desLibraryPresent clear) every hook lets the connection through as it is.
#pragma once

struct TerminalContext;

// Before a connection opens: for a host with Deslogin, reads the pass phrase
// and shows the encrypted-connection picture. 1 go on, -1 the connect fails.
int EncryptedLoginPrepare(TerminalContext* ctx);
// With each block the socket received, before the telnet engine. True when
// the exchange consumed it.
bool EncryptedLoginOffer(TerminalContext* ctx, unsigned char* bytes, int count);
// One block of the exchange: the server's version answer (state 0), then its
// challenge (state 1), after which the streams exist (state 2).
void EncryptedLoginStep(TerminalContext* ctx, unsigned char* bytes, int count);
// After a failed connect and at every disconnect: the streams and the
// session's key schedule are released. The filters stay installed; without
// streams they pass the bytes unchanged.
void EncryptedLoginEnd(TerminalContext* ctx);

// The socket's filters (installed by the exchange): encipher what is sent,
// decipher what is received, in place.
void EncryptedLoginSendFilter(TerminalContext* ctx, unsigned char* bytes, int count);
void EncryptedLoginReceiveFilter(TerminalContext* ctx, unsigned char* bytes, int count);
