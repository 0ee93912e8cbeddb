/*
 * Presents the telnet session as a Transport, a table of functions through which the program
 * drives a connection without knowing its kind. Outgoing bytes and break, abort and size requests
 * pass to the session and network functions, while socket messages come in through
 * SessionNetMessage, which starts a read or closes the connection. The functions keep no state of
 * their own; it lives in the context's session record.
 */
#include "app/net/telnet_transport.h"

#include "app/net/net.h"
#include "app/net/socket_layer.h"
#include "app/net/ssh_client.h"
#include "app/net/telnet_session.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "video/context.h"

#include <cstdint>
#include <cstring>

namespace {

// A host that opens no line: the screen alone, for trying settings out.
constexpr const char* kLocalNet = "LocalNet";

void prepare(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->socketLibrary) NetLoadLibrary(ctx);
    if (s->sshEnabled) SshClientStart(ctx);
}

int open(HWND window, TerminalContext* ctx, const TransportTarget& t) {
    // Reports success without opening a socket; the comparison is case-sensitive.
    if (std::strcmp(ctx->session->hostName, kLocalNet) == 0) return 1;
    return NetConnect(window, ctx, t.display, t.address, t.port);
}

void abortConnect(TerminalContext* ctx) {
    // Cancelling applies only to a network call in progress; at other times this does nothing.
    if (ctx->session->networkCallActive) NetSetCancel(1);
}

// A transfer that holds the socket keeps it (and the layer) until it ends.
void release(TerminalContext* ctx) {
    if (!ctx->session->binaryTransferActive) NetUnloadLibrary(ctx);
}

int send(TerminalContext* ctx, const unsigned char* bytes, int count) {
    return NetSend(ctx, bytes, count);
}

void deliver(HWND, TerminalContext* ctx, const unsigned char* bytes, int count) {
    TelnetReceive(ctx, bytes, count);
}

void holdReceive(TerminalContext* ctx, int hold) {
    // The sense is reversed: a nonzero hold turns socket events off.
    NetSelectEvents(ctx, hold ? 0 : 1);
}

void sendBreak(TerminalContext* ctx, int) {
    TelnetSendBreak(ctx);
}

void windowSize(TerminalContext* ctx, int columns, int rows) {
    // Stored first, because the send takes its size from the telnet state.
    TelnetSetWindowSize(ctx, columns, rows);
    TelnetSendWindowSize(ctx);
}

const Transport kTelnet = {
    .name = "TCP/IP",
    .prepare = prepare,
    .open = open,
    .dial = nullptr,
    .directMode = nullptr,
    .abortConnect = abortConnect,
    .release = release,
    .hangUp = nullptr,
    .resume = nullptr,
    .send = send,
    .sendTyped = TelnetSendChar,
    .deliver = deliver,
    .holdReceive = holdReceive,
    .receive = SessionNetMessage,
    .sendBreak = sendBreak,
    .abortOutput = TelnetAbortOutput,
    .windowSize = windowSize,
    .setDtr = nullptr,
    .lastError = NetLastErrorText,
};

} // namespace

const Transport& TelnetTransport() {
    return kTelnet;
}

void SessionNetMessage(HWND window, TerminalContext* ctx, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    SessionRecord* s = ctx->session;
    if (message == WM_NET_LOOKUP_DONE) {
        // A lookup result whose handle is not the current one is dropped.
        if (int(wParam) == NetGlobal().lookupHandle) NetOnLookupDone(ctx, lParam);
        return;
    }
    // Messages can still be queued for a socket that has since been closed or replaced, so the
    // number must match the session's present socket.
    if (message != WM_NET_SOCKET || int(wParam) != s->netSocket || s->netSocket < 0) return;
    // The low word of lParam holds the event. A close is handled in any state, a read only once
    // connected.
    if (LOWORD(std::uintptr_t(lParam)) == FD_CLOSE)
        CloseConnection(window, ctx);
    else if (LOWORD(std::uintptr_t(lParam)) == FD_READ && ctx->connected)
        NetOnReadable(window, ctx);
}
