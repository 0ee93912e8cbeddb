// Hooks of the encrypted login at the points where a connection opens,
// receives and ends. Without the DES library (desLibraryPresent clear)
// they let every connection through unchanged.
#pragma once

struct TerminalContext;

// 1 go on, -1 the connect fails.
int EncryptedLoginPrepare(TerminalContext* ctx);
// True when the exchange consumed the received block.
bool EncryptedLoginOffer(TerminalContext* ctx, unsigned char* bytes, int count);
void EncryptedLoginEnd(TerminalContext* ctx);
