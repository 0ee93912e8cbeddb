#include "app/modem/modem_transport.h"

#include "app/modem/modem.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "video/context.h"

#include <cstdint>

namespace {

int open(HWND window, TerminalContext* ctx, const TransportTarget&) {
    return ModemOpenConnection(window, ctx) ? 1 : 0;
}

// 1 when the modem connected; busy, time-out and failure are all 0.
int dial(TerminalContext* ctx, const char* number) {
    int r = ModemDial(ctx, number);
    return r >= 1 && r != MODEM_DIAL_BUSY && r != MODEM_DIAL_TIMEOUT ? 1 : 0;
}

int hangUp(TerminalContext* ctx) {
    return ModemHangUp(ctx->window, ctx) ? 1 : 0;
}

void resume(TerminalContext* ctx) {
    ModemOpenPort(ctx);
}

int send(TerminalContext* ctx, const unsigned char* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        int r = ModemSendByte(ctx, bytes[i]);
        if (r <= 0) return r;
    }
    return count;
}

void deliver(HWND window, TerminalContext*, const unsigned char* bytes, int count) {
    ShowReceivedData(window, bytes, count);
}

void holdReceive(TerminalContext* ctx, int hold) {
    ctx->portReadSuspended = hold ? 1 : 0;
}

// WM_COMMNOTIFY: the reader thread saw data or the carrier go.
void receive(HWND window, TerminalContext* ctx, UINT message, WPARAM, LPARAM lParam) {
    enum { LINE_DROPPED = 32 };
    if (message != WM_COMMNOTIFY || !ctx->connected) return;
    if (LOWORD(std::uintptr_t(lParam)) == LINE_DROPPED) {
        CloseConnection(window, ctx);
        SetStatusText("%s", LoadString(IDS_CONNECTION_CLOSED));
    } else
        ModemOnCommNotify(window, ctx, lParam);
}

// Modem Test: the user types to the modem itself. With no number to dial
// the setup string goes out here; a dial sends it anyway.
void directMode(TerminalContext* ctx) {
    if (ctx->session->phone[0]) return;
    int saved = ctx->portReadSuspended;
    ctx->portReadSuspended = 1; // the answers are read here, not shown
    ModemInitialise(ctx);
    ctx->portReadSuspended = saved;
}

void sendBreak(TerminalContext*, int milliseconds) {
    ModemSendBreak(milliseconds);
}

const Transport kModem = {
    .name = "Modem",
    .prepare = nullptr,
    .open = open,
    .dial = dial,
    .directMode = directMode,
    .abortConnect = ModemAbortDial,
    .release = nullptr,
    .hangUp = hangUp,
    .resume = resume,
    .send = send,
    .sendTyped = [](TerminalContext* ctx, unsigned char byte) { return send(ctx, &byte, 1); },
    .deliver = deliver,
    .holdReceive = holdReceive,
    .receive = receive,
    .sendBreak = sendBreak,
    .abortOutput = nullptr,
    .windowSize = nullptr,
    .setDtr = ModemSetDtr,
    .lastError = nullptr,
};

} // namespace

const Transport& ModemTransport() {
    return kModem;
}
