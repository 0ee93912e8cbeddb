// Transfers over the telnet connection: the library's channel on the socket,
// opened once the connection is binary, with the telnet framing done by the
// session's engine; and the way back to the screen afterwards.
#include "app/transfer/transfer.h"
#include "app/transfer/transfer_internal.h"

#include "app/net/net.h"
#include "app/net/telnet.h"
#include "app/net/telnet_session.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "platform/window.h"
#include "video/context.h"

#include <algorithm>
#include <poll.h>
#include <sys/socket.h>

namespace {

// The drain after a failure: 255-byte reads, each waiting up to two ticks,
// until one brings nothing. A host that never stops talking is left after
// this much.
constexpr int kDrainRead = 255;
constexpr int kDrainTicks = 2;
constexpr long kDrainLimit = 4L * 1024 * 1024;
constexpr int kChannelTicks = 100;

void openChannel(HWND window, int socket) {
    SerialPort*& port = SocketChannel();
    // The host's WILL and DO BINARY may each open it: one channel stays.
    if (port) _XferClose(port);
    port = XferOpen(window, socket, kChannelTicks, SocketTransferIo);
}

bool encryptedLogin(const SessionRecord* s) {
    return s->desloginEnabled && s->loginState == 2;
}

// True when the peer has closed its end (readable, and nothing to read).
bool peerClosed(int socket) {
    pollfd p{socket, POLLIN, 0};
    unsigned char b;
    return ::poll(&p, 1, 0) > 0 && ::recv(socket, &b, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void drain(TerminalContext* ctx, int socket) {
    unsigned char raw[kDrainRead];
    unsigned char data[kDrainRead];
    for (long total = 0; total < kDrainLimit;) {
        int n = NetReceive(socket, raw, kDrainRead, kDrainTicks);
        if (n <= 0) break;
        // Through the engine, so a command split across the end of the
        // transfer does not confuse what follows.
        TelnetChannelReceive(ctx, socket, raw, n, data);
        total += n;
    }
}

} // namespace

SerialPort*& SocketChannel() {
    static SerialPort* port = nullptr;
    return port;
}

void TransferStartOnSocket(HWND window, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (s->netSocket < 0) return;
    NetGlobal().sendAbort = 0;
    SetTelnetTransferOpen(openChannel);
    TelnetGlobals& tg = TelnetGlobal();
    // binaryOn is process-wide: it counts only while this connection's
    // engine agrees.
    bool binary = tg.binaryOn && TelnetBinaryInEffect(ctx);
    if (encryptedLogin(s) || binary) {
        NetSelectEvents(ctx, 0);
        openChannel(window, s->netSocket);
        if (binary) s->binaryTransferActive = 1;
        SetTimer(window, TIMER_TRANSFER_START, 600);
        return;
    }
    // The engine completes the start once the host has agreed.
    tg.transferWaitsForBinary = 1;
    TelnetRequestBinary(ctx);
}

void StartPendingTransfer(TerminalContext* ctx) {
    KillTimer(ctx->window, TIMER_TRANSFER_START);
    int id = ctx->session->pendingTransfer;
    ctx->session->pendingTransfer = 0;
    // The connection went while the start waited: the channel's socket
    // number may already be someone else's.
    if (!ctx->connected || ctx->session->netSocket < 0) {
        TransferEndOnSocket(ctx, 0);
        return;
    }
    if (id) TransferRun(ctx, id);
}

void TransferEndOnSocket(TerminalContext* ctx, int result) {
    SessionRecord* s = ctx->session;
    TelnetGlobal().transferWaitsForBinary = 0;
    NetGlobal().sendAbort = 0;
    s->binaryTransferActive = 0;
    if (SerialPort*& port = SocketChannel()) {
        _XferClose(port);
        port = nullptr;
    }
    if (s->netSocket < 0) return;
    if (!ctx->connected) {
        // The disconnect came during the transfer and left the socket to it.
        NetUnloadLibrary(ctx);
        return;
    }
    if (result < 0) drain(ctx, s->netSocket);
    NetSelectEvents(ctx, 1);
    if (result < 0) SendHostString(ctx, "\r");
}

int SocketTransferIo(int kind, int socket, unsigned char* buffer, int count, int wait) {
    TerminalContext* ctx = TransferContext() ? TransferContext() : SessionContext();
    if (!ctx || !buffer) return -1;
    if ((kind == 1 || kind == 2) && count <= 0) return 0;
    // The library counts its waits in ticks of 55 ms, the socket layer in seconds.
    if (kind == 2)
        return TelnetChannelSend(ctx, socket, buffer, count, std::max(1, (wait * 55 + 999) / 1000));
    if (kind != 1) return NetBytesAvailable(socket);
    for (;;) {
        unsigned char raw[2048];
        int n = NetReceive(socket, raw, std::min(count, int(sizeof raw)), (wait * 55 + 999) / 1000);
        if (n < 0) return n;
        if (n == 0) return peerClosed(socket) ? XFER_LINE_FAILED : 0;
        // Only commands came: read on for data within the same wait.
        n = TelnetChannelReceive(ctx, socket, raw, n, buffer);
        if (n > 0) return n;
    }
}

int TransferIdle(SerialPort*) {
    // A quit or a closing window ends every nested wait, this one too.
    if (!PumpMessages()) return PORT_GAVE_UP;
    TerminalContext* ctx = TransferContext();
    return ctx && ctx->session->transferAbort ? PORT_GAVE_UP : 0;
}
