// The encrypted login while no DES library is present (desLibraryPresent
// stays clear): hosts with Deslogin connect without it, no received block
// belongs to an exchange, and there is nothing to release. The login code
// replaces these with the exchange itself.
#include "app/net/encrypted_login.h"

#include "app/session/session.h"
#include "video/context.h"

int EncryptedLoginPrepare(TerminalContext*) {
    return 1;
}

bool EncryptedLoginOffer(TerminalContext*, unsigned char*, int) {
    return false;
}

void EncryptedLoginEnd(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (s->desloginEnabled && s->desLibraryPresent) s->encryptedStatus = 0;
}
