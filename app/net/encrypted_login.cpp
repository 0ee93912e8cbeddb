// The encrypted login without its library: nothing to prepare, no exchange
// to offer bytes to, nothing to release. The login code replaces these.
#include "app/net/encrypted_login.h"

#include "app/shell/session.h"
#include "video/context.h"

int EncryptedLoginPrepare(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->desloginEnabled || !s->desLibraryPresent) return 1;
    return 1;
}

bool EncryptedLoginOffer(TerminalContext* ctx, unsigned char*, int) {
    SessionRecord* s = ctx->session;
    if (!s->desloginEnabled || !s->desLibraryPresent || s->loginState >= 2) return false;
    return false;
}

void EncryptedLoginEnd(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->desloginEnabled || !s->desLibraryPresent) return;
    s->encryptedStatus = 0;
}
