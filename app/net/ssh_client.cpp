// Until the client adapter exists no client can be started: say so, as a
// missing client program would, and let the connect go on.
#include "app/net/ssh_client.h"

#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/msgbox.h"
#include "video/context.h"

void SshClientStart(TerminalContext* ctx) {
    (void)ctx;
    MessageBox(SessionWindow(), "F-Secure client could not be started!", "Kelvane",
               MB_OK | MB_ICONERROR);
}

void SshClientStop(TerminalContext* ctx) {
    ctx->session->sshClientWindow = nullptr;
}
