// The encrypted login while no DES library is present (desLibraryPresent
// stays clear): hosts with Deslogin connect without it, no received block
// belongs to an exchange, and there is nothing to release. The login code
// replaces these with the exchange itself.
#include "app/net/encrypted_login.h"

#include "app/shell/session.h"
#include "video/context.h"

namespace {
bool active(const SessionRecord* s) { return s->desloginEnabled && s->desLibraryPresent; }
} // namespace

int EncryptedLoginPrepare(TerminalContext* ctx) {
    (void)active(ctx->session);
    return 1;
}

bool EncryptedLoginOffer(TerminalContext* ctx, unsigned char*, int) {
    const SessionRecord* s = ctx->session;
    (void)(active(s) && s->loginState < 2);
    return false;
}

void EncryptedLoginEnd(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (active(s)) s->encryptedStatus = 0;
}
